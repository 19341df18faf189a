# corvale_module(<Name> [LINKS ...])
# One static library per module folder under src/. Sources are every .cpp in
# the folder (including Type+Feature.cpp files and sub-folders); headers are
# included as "<Module>/<Type>.hpp" from src/.
set(CORVALE_MODULES "" CACHE INTERNAL "Modules built")
function(corvale_module name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return() # a module exists once its first code arrives
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE -Wall -Wextra)
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  set(CORVALE_MODULES ${CORVALE_MODULES} ${name} CACHE INTERNAL "Modules built")
endfunction()

# corvale_module_tests(<Module> [LINKS ...])
# Builds tests/<Module>/*.cpp into one GoogleTest program <Module>Tests.
function(corvale_module_tests module)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${module}Tests ${sources})
  target_compile_options(${module}Tests PRIVATE -Wall -Wextra)
  target_compile_definitions(${module}Tests PRIVATE
    CORVALE_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    CORVALE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  target_link_libraries(${module}Tests PRIVATE ${module} ${ARG_LINKS} GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${module}Tests DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "CORVALE_LOG_LEVEL=warn")
endfunction()
