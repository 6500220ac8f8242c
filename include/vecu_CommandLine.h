// How a part of the process reads one argument of the process's command line.
// Every part that takes options (the virtual-machine library's "--vm-...",
// the co-simulation link's "--cosim-...", the clock's "--clock-directed")
// owns its reader; the process's start-up check asks each of them about every
// argument, so what the check accepts is exactly what the parts read.
#pragma once

enum class VecuArgument {
  NotMine,    // the argument belongs to no option of this part
  Known,      // an option of this part, well formed
  Unknown,    // carries this part's prefix but names no option of it
  Malformed,  // an option of this part with a value it cannot use
};

