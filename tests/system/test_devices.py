"""The runtime's clock devices register under their names with their texts."""

import unittest

from vecu import Vecu

STRATEGY = ("RealTime keeps ticks 1ms apart on average - intervals can become small. "
            "FixedInterval keeps ticks at least 1ms apart")

EXPECTED = {
    "SystemClock": (
        "Type=SystemClock\nDescription=VECU master 1ms clock.\nVersion=5.5.8\n"
        "Action Scale=Change the tick duration in ms (Updates Scale Event)\n"
        "Action Pause=Pause the clock. No ticks occur while paused, even in manual tick mode (Updates Mode Event)\n"
        "Action Resume=Resume the clock (Updates Mode Event)\n"
        "Action Strategy=Strategy for Auto ticks when the host PC is busy (Updates Strategy Event)\n"
        "Action AutoTick=Tick automatically every 1ms (Updates Mode Event)\n"
        "Action DirectTick=Stop AutoTick and inject 0 or more ticks directly (Updates Mode Event)\n"
        "Action DirectTickFreezesOS=When TRUE, OS is frozen after DirectTick (No associated Event)\n"
        "Action DirectTickYield=When TRUE, VECU suspends temporarily after DirectTick completes to reduce CPU "
        "usage (Updates DirectTickYield Event)\n"
        "Action IdleTick=Tick when woboIsIdle() occurs so system runs at maximum rate.  (Updates Mode Event)\n"
        "Action UpdateAndTick=Update multiple actions and optionally inject 0 or more ticks directly "
        "(Updates Mode Event)\n"
        "Action MonitorEvents=Specify events to monitor for PostTickData event (Affects PostTickData Event)\n"
        "Action CSLIF=Fast connection mechanism for VECUs on local host (Used by FMU/SFunction)\n"
        "Event Scale=The tick duration in ms (Raise,Poll)\n"
        "Event Mode=The operating mode (Raise,Poll)\n"
        "Event Ticks=The number of ticks delivered (Raise,Poll)\n"
        "Event Milliseconds=The number of milliseconds since start. Does not pause. (Poll)\n"
        "Event Remaining=For DirectTick, the number ticks remaining. Reports to hook only when completed. "
        "(Raise,Poll)\n"
        "Event PostTickData=After DirectTick, return the monitored event data. (Raise,Poll)\n"
        "Event EventedDirectTick=Faster version of DirectTick Action. Blocks until ticks have completed so it is "
        "not necessary to hook the Remaining Event (Poll)\n"
        "Event DirectTickYield=Value of DirectTickYield action (Poll)\n"
        "Event Strategy=Strategy for Auto ticks when the host PC is busy (Raise,Poll)\n"
        "Event CSLIF=Fast connection mechanism for VECUs on local host (Poll)",
        "Scale=%u Duration{Tick duration in ms}\n"
        "Mode=Paused|Auto|Directed|IdleTicked Value{Auto => 1ms tick}\n"
        "Ticks=%u Count{The number of ticks}\nMilliseconds=%u Count{The number of ms}\n"
        "Remaining=%u Value{The ticks remaining}\nPostTickData=%a Data{The monitored event data}\n"
        "EventedDirectTick=%u Ticks{The number of ticks injected}(%u Ticks{Ticks to inject})\n"
        "DirectTickYield=FALSE|TRUE Yield{TRUE to yield after ticking}\n"
        "Strategy=RealTime|FixedInterval Prefer{" + STRATEGY + "}\nCSLIF=%s Name{CSL channel name}",
        "Scale=%u Duration{Tick duration in ms}\nPause\nResume\n"
        "Strategy=RealTime|FixedInterval Prefer{" + STRATEGY + "}\nAutoTick\n"
        "DirectTick=%u Ticks{Number of ticks to inject}\n"
        "DirectTickFreezesOS=FALSE|TRUE Freeze{TRUE to freeze OS after ticking}\n"
        "DirectTickYield=FALSE|TRUE Yield{TRUE to yield after ticking}\nIdleTick\n"
        "UpdateAndTick=%a Data{Encoded data}\nMonitorEvents=%a Data{Encoded event list}\n"
        "CSLIF=%s Name{CSL channel name}",
    ),
    "SystemTick": (
        "Type=Clock\nVersion=5.5.8\nAction Interval=Set interval in ms (Raises Interval Event)\nAction Scale=Set "
        "the clock frequency scale factor (Raises Scale Event)\nAction Start=Start the clock (Raises Running "
        "Event)\nAction Stop=Stop the clock (Raises Running Event)\nEvent Interval=The clock interval in ms "
        "(Raise,Poll)\nEvent Scale=The frequency scale factor (Raise,Poll)\nEvent Running=The running state "
        "(Raise,Poll)\n",
        "Interval=%u ms{Interval in milliseconds}\nScale=%u Multiplier{Multiplies the interval},%u "
        "Divider{Divides the interval}\nRunning=%u:;0;1 State{1 when the clock is running}\n",
        "Interval=%u ms{Set tick interval in milliseconds}\nScale=%u Multiplier{Multiplies the interval},%u "
        "Divider{Divides the interval}\nStart\nStop\n",
    ),
    "COUNTER_0": (
        "Type=Counter.Up\nVersion=5.5.8\nAction Minimum=Set the start value for the count\nAction Maximum=Set "
        "the maximum value for the count\nAction Set=Set the count value\nAction Start=Enable counting\nAction "
        "Stop=Disable counting\nAction Report=Causes the Set event to be raised (Raises Set Event)\nEvent "
        "Set=The value of the count when Report action is raised (Raise,Poll)\n",
        "Set=%u Count{Count value}\n_Parent=%u",
        "Minimum=%u Min{Minimum count value}\nMaximum=%u Max{Maximum count value}\nSet=%u Count{Count "
        "value}\nStart\nStop\nReport\n",
    ),
    "COMPARE_COUNTER_0": (
        "Type=Compare\nVersion=5.5.8\nAction Match=Set the count value at which the match occurs (Raises Match "
        "Event)\nAction Vector=Specify the interrupt vector for the interrupt to raise on match\nEvent "
        "Match=The value at which the match occurred (Raise,Poll)\n",
        "Match=%u Match{Value of count value when match occurs}\nInterruptCount=%u InterruptCount{Number of "
        "interrupts raised}\n_Parent=%u",
        "Match=%u Match{Value of count value when match occurs}\nVector=%u Vector{Interrupt vector}\n",
    ),
}


class DeviceTextsTest(unittest.TestCase):
    def test_texts_byte_for_byte(self):
        with Vecu() as ecu:
            names = ecu.link.devices()
            self.assertEqual(names[2], "SystemClock", "the clock-control device registers first")
            self.assertLess(names.index("SystemTick"), names.index("COUNTER_0"))
            self.assertLess(names.index("COUNTER_0"), names.index("COMPARE_COUNTER_0"))
            for name, (info, events, actions) in EXPECTED.items():
                with self.subTest(device=name):
                    self.assertEqual(ecu.link.info(name), info)
                    self.assertEqual(ecu.link.events(name), events)
                    self.assertEqual(ecu.link.actions(name), actions)


if __name__ == "__main__":
    unittest.main()
