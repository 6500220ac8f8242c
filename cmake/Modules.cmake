# Growing the integration: every basic-software and runtime module is its own
# library. Until a module is real, its stub provides the symbols with what an
# absent or uninitialised module answers. Replacing a stub is one line here.
set(VECU_REAL_MODULES
  # add a module's name here once its real sources exist
  Devices Clock Idle
  Crc E2E Xfrm ComScl Com IpduM LdCom ComScl_Appl Rte
  Det BswSrv StackSup OsTasks
  Fr
  Fls Fee MemIf NvM
  McalFrame Port Dio Adc Gpt Icu Pwm Can CanIf CanTp PduR Eth EthTrcv EthIf EthSM TcpIp SoAd UdpNm DoIP DoIPUser Sd
  Os
  EcuM BswM Nm ComM CanSM CanNm StbM CanTSyn Startup
  Mcu Wdg WdgM
  Dem Dcm FiM Dlt J1939Dcm
  J1939Nm J1939Rm J1939Tp
  Xcp
  Logger OsMonitor Runtime
  ToolAccess CoSim
  kvo_VTQ Cpl Cal
  CanTrcv Spi
  Trcv
  FrIf FrSM FrTp
  FrNm FrTSyn
  Mfx Bfx
  Mfl
  Ifx Ifl
  Efx
  SrvExt
  TestLayer
  Lin LinIf LinSM CDDtoLinTP
)

# vecu_module(<name> SOURCES <real sources> STUB_SOURCES <stub sources>
#             [DEPS <libraries>] [INCLUDES <dirs>])
# Defines the library <name> from the real sources when <name> is listed in
# VECU_REAL_MODULES, otherwise from the stub sources.
function(vecu_module NAME)
  cmake_parse_arguments(M "" "" "SOURCES;STUB_SOURCES;DEPS;INCLUDES" ${ARGN})
  if(NAME IN_LIST VECU_REAL_MODULES)
    set(srcs ${M_SOURCES})
  else()
    set(srcs ${M_STUB_SOURCES})
  endif()
  add_library(${NAME} STATIC ${srcs})
  target_link_libraries(${NAME} PUBLIC vecu_platform ${M_DEPS})
  if(M_INCLUDES)
    target_include_directories(${NAME} PUBLIC ${M_INCLUDES})
  endif()
  set_property(GLOBAL APPEND PROPERTY VECU_MODULES ${NAME})
endfunction()

# Adds every folder below the current one that has a CMakeLists.txt. Such
# folders are leaves: they do not add folders of their own.
function(vecu_add_leaf_dirs)
  file(GLOB_RECURSE lists RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  list(SORT lists)
  foreach(l ${lists})
    get_filename_component(d ${l} DIRECTORY)
    add_subdirectory(${d})
  endforeach()
endfunction()
