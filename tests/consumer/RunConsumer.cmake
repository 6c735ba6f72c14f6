# Script mode: install, then build and run the consumer project both ways.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed: ${ARGN}\n${out}\n${err}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
endfunction()

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

run(${CMAKE_COMMAND} -S ${PROJECT_DIR} -B ${WORK_DIR}/build -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${prefix}
    "-DCMAKE_CXX_FLAGS=${EXTRA_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${EXTRA_FLAGS}")
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
run(${WORK_DIR}/build/consumer ${FONT})
if(NOT last_output MATCHES "triangles: [1-9]")
  message(FATAL_ERROR "unexpected output of the find_package consumer: ${last_output}")
endif()

# pkg-config: compile the same program by hand with the flags it reports.
find_program(PKG_CONFIG pkg-config)
if(PKG_CONFIG)
  file(GLOB pcdirs ${prefix}/lib*/pkgconfig ${prefix}/lib/*/pkgconfig)
  string(REPLACE ";" ":" pcpath "${pcdirs}")
  set(ENV{PKG_CONFIG_PATH} "${pcpath}")
  run(${PKG_CONFIG} --cflags --libs velquinfont)
  string(STRIP "${last_output}" flags)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  string(REGEX MATCH "-L[^ ;]+" libflag "${flags}")
  string(SUBSTRING "${libflag}" 2 -1 libdir)
  separate_arguments(extra UNIX_COMMAND "${EXTRA_FLAGS}")
  run(c++ -std=c++17 ${extra} ${PROJECT_DIR}/consumer.cpp ${flags} -Wl,-rpath,${libdir}
      -o ${WORK_DIR}/consumer-pkgconfig)
  run(${WORK_DIR}/consumer-pkgconfig ${FONT})
endif()
