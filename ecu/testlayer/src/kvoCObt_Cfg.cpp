// The test-case register: 25 rows, all run by the 10 ms controller.
#include "kvoCObt_Cfg.h"

extern "C" {

const kvoC_Obt_I_TestCaseRegisterItem kvoCObt_Cfg_TestCaseRegister_ast[KVOCOBT_CFG_REGISTER_SIZE] = {
#define KVOCOBT_CFG_ROW(id, budget, action, eval) {id##u, budget, &action, &eval, TASK_10ms_e},
    KVOCOBT_CFG_TEST_CASES(KVOCOBT_CFG_ROW)
#undef KVOCOBT_CFG_ROW
};

}  // extern "C"
