// The tool-visible variables of this ECU: the probe variables and the task
// activity counters.
#include "VECU_VarAccess.h"
#include "kvo_OsCounters.h"

extern "C" {
// The zero and constant initialisers here are in place before any dynamic initialiser runs, so
// registration at the end of the file finds the variables ready. Tools know them by the registered
// name, TC_Bool for VECU_TC_Bool.
bool VECU_TC_Bool = false;
uint8 VECU_TC_UInt8 = 0;
uint16 VECU_TC_UInt16 = 0;
uint32 VECU_TC_UInt32 = 0;
sint8 VECU_TC_Int8 = 0;
sint16 VECU_TC_Int16 = 0;
sint32 VECU_TC_Int32 = 0;
float VECU_TC_Float = 0.0f;
double VECU_TC_Double = 0.0;
uint8 VECU_TC_ByteArray[100] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
}

bool VECU_VarAccess_RegisterInfo() {
  // Each type tag must match the variable's definition, because VECU_Variable takes a scalar's
  // width from the tag alone: uLONG means four bytes. Only the array passes a length, and scalars
  // pass 0.
  VECU_VarAccess& r = VECU_VarAccess::getInstance();
  (void)r.addVarInfo("TC_Bool", &VECU_TC_Bool, BOOL, 0);
  (void)r.addVarInfo("TC_UInt8", &VECU_TC_UInt8, uBYTE, 0);
  (void)r.addVarInfo("TC_UInt16", &VECU_TC_UInt16, uSHORT, 0);
  (void)r.addVarInfo("TC_UInt32", &VECU_TC_UInt32, uLONG, 0);
  (void)r.addVarInfo("TC_Int8", &VECU_TC_Int8, BYTE, 0);
  (void)r.addVarInfo("TC_Int16", &VECU_TC_Int16, SHORT, 0);
  (void)r.addVarInfo("TC_Int32", &VECU_TC_Int32, LONG, 0);
  (void)r.addVarInfo("TC_Float", &VECU_TC_Float, FLOAT, 0);
  (void)r.addVarInfo("TC_Double", &VECU_TC_Double, DOUBLE, 0);
  (void)r.addVarInfo("TC_ByteArray", VECU_TC_ByteArray, uBYTE_ARRAY, sizeof VECU_TC_ByteArray);
  (void)r.addVarInfo("kvo_OsCounters_Cnt_2ms_u32", &kvo_OsCounters_Cnt_2ms_u32, uLONG, 0);
  (void)r.addVarInfo("kvo_OsCounters_Cnt_5ms_u32", &kvo_OsCounters_Cnt_5ms_u32, uLONG, 0);
  (void)r.addVarInfo("kvo_OsCounters_Cnt_10ms_u32", &kvo_OsCounters_Cnt_10ms_u32, uLONG, 0);
  (void)r.addVarInfo("kvo_OsCounters_Cnt_20ms_u32", &kvo_OsCounters_Cnt_20ms_u32, uLONG, 0);
  (void)r.addVarInfo("kvo_OsCounters_Cnt_25ms_u32", &kvo_OsCounters_Cnt_25ms_u32, uLONG, 0);
  (void)r.addVarInfo("kvo_OsCounters_Cnt_100ms_u32", &kvo_OsCounters_Cnt_100ms_u32, uLONG, 0);
  (void)r.addVarInfo("kvo_OsCounters_Cnt_1000ms_u32", &kvo_OsCounters_Cnt_1000ms_u32, uLONG, 0);
  return true;
}

// This variable exists for its initialiser, which runs the registration during static
// initialisation, without an explicit call.
uint8 VECU_Var_Register = VECU_VarAccess_RegisterInfo() ? 1 : 0;
