# Shared helpers for the areas' CMakeLists.

# The program's version and where installed data files live, for the runtime.
add_compile_definitions(
  NB_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
  NB_VERSION_MINOR=${PROJECT_VERSION_MINOR}
  NB_VERSION_PATCH=${PROJECT_VERSION_PATCH}
  NB_INSTALL_DATADIR="${CMAKE_INSTALL_PREFIX}/share/nimbrelle")

macro(nb_add_areas)
  foreach(_area ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_area}/CMakeLists.txt)
      add_subdirectory(${_area})
    endif()
  endforeach()
endmacro()

# Adds every immediate subfolder of the current folder that has a CMakeLists.txt.
macro(nb_add_all_subdirs)
  file(GLOB _children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _children)
  foreach(_child ${_children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${_child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_child}/CMakeLists.txt)
      add_subdirectory(${_child})
    endif()
  endforeach()
endmacro()

# nb_add_gtest(NAME name SOURCES ... LIBS ... [LABELS ...] [WRAPPER cmd...] [ENV VAR=VAL ...] [TIMEOUT s])
# Builds a GoogleTest executable linked with the shared test main (which makes a
# QApplication on the offscreen platform unless QT_QPA_PLATFORM is set) and
# registers it with CTest as one test per executable, so suites that share a
# server fixture start it once.
function(nb_add_gtest)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS;WRAPPER;ENV" ${ARGN})
  # A source that is not there yet must not stop everyone's configure: the
  # test is built from a stand-in that fails, so it cannot pass unnoticed.
  set(_missing "")
  foreach(_src ${T_SOURCES})
    if(NOT IS_ABSOLUTE ${_src})
      set(_src ${CMAKE_CURRENT_SOURCE_DIR}/${_src})
    endif()
    if(NOT EXISTS ${_src})
      list(APPEND _missing ${_src})
    endif()
  endforeach()
  if(_missing)
    message(WARNING "${T_NAME}: missing ${_missing}; the test fails until they exist")
    set(_stub ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_missing_sources.cpp)
    file(WRITE ${_stub} "#include <cstdio>\nint main() { std::puts(\"missing sources: ${_missing}\"); return 1; }\n")
    set(T_SOURCES ${_stub})
    set(T_LIBS "")
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  if(NOT _missing)
    target_link_libraries(${T_NAME} PRIVATE nb_test_main ${T_LIBS})
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_test(NAME ${T_NAME} COMMAND ${T_WRAPPER} $<TARGET_FILE:${T_NAME}>)
  set(_env "QT_QPA_PLATFORM=offscreen" "NB_SOURCE_DIR=${PROJECT_SOURCE_DIR}" "NB_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output")
  if(T_ENV)
    list(APPEND _env ${T_ENV})
  endif()
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${_env}")
  if(T_LABELS)
    set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()
