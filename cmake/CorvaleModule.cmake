# corvale_module(<Name> [LINKS ...])
# One static library per module folder under src/; the Debug builds (the
# tests' and CI's) treat warnings as errors, optimised builds do not, since
# the optimiser's string warnings of some compilers are false alarms. Sources
# are every .cpp in
# the folder (including Type+Feature.cpp files and sub-folders); headers are
# included from src/ with their sub-folder: "<Module>/<folder>/<Type>.hpp".
set(CORVALE_MODULES "" CACHE INTERNAL "Modules built")
function(corvale_module name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return() # a module exists once its first code arrives
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE -Wall -Wextra $<$<CONFIG:Debug>:-Werror>)
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  set(CORVALE_MODULES ${CORVALE_MODULES} ${name} CACHE INTERNAL "Modules built")
endfunction()

# corvale_sublibrary(<Target> <folder> [LINKS ...] [PRIVATE_LINKS ...])
# One static library from the .cpp files of one sub-folder of a module, for a
# module split by what its parts link (Support). Modules link the parts they
# use; the module's own name stays a target that links every part.
function(corvale_sublibrary name folder)
  cmake_parse_arguments(ARG "" "" "LINKS;PRIVATE_LINKS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE -Wall -Wextra $<$<CONFIG:Debug>:-Werror>)
  target_link_libraries(${name} PUBLIC ${ARG_LINKS} PRIVATE ${ARG_PRIVATE_LINKS})
endfunction()

# corvale_test_paths(<source>...)
# Gives the test sources that use CORVALE_TEST_DATA or CORVALE_SOURCE_DIR,
# directly or through a test header that does, those two paths. Only they get
# them: the paths differ between checkouts, and every other source then
# compiles the same in each (ccache hits).
function(corvale_test_paths)
  file(GLOB_RECURSE headers ${PROJECT_SOURCE_DIR}/tests/*.hpp)
  set(pattern "CORVALE_(TEST_DATA|SOURCE_DIR)")
  # A header that includes such a header uses them too, at any depth.
  set(found TRUE)
  while(found)
    set(found FALSE)
    set(remaining "")
    foreach(header ${headers})
      file(STRINGS ${header} uses REGEX "${pattern}" LIMIT_COUNT 1)
      if(uses)
        get_filename_component(header_name ${header} NAME)
        string(REPLACE "." "\\." header_name ${header_name})
        string(APPEND pattern "|${header_name}")
        set(found TRUE)
      else()
        list(APPEND remaining ${header})
      endif()
    endforeach()
    set(headers ${remaining})
  endwhile()
  foreach(source ${ARGN})
    file(STRINGS ${source} uses REGEX "${pattern}" LIMIT_COUNT 1)
    if(uses)
      set_property(SOURCE ${source} APPEND PROPERTY COMPILE_DEFINITIONS
        CORVALE_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
        CORVALE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    endif()
  endforeach()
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
  corvale_test_paths(${sources})
  target_link_libraries(${module}Tests PRIVATE ${module} ${ARG_LINKS} GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${module}Tests DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "CORVALE_LOG_LEVEL=warn" LABELS ${module})
endfunction()

# corvale_qt_module(<Name> [LINKS ...])
# A module of the application built on Qt Widgets (AUTOMOC on this target
# only). It stays out of CORVALE_MODULES, so that neither the `corvale` command
# line nor the modules below it link Qt.
set(CORVALE_QT_MODULES "" CACHE INTERNAL "Qt modules built")
function(corvale_qt_module name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  if(NOT CORVALE_BUILD_APP)
    return()
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.hpp)
  add_library(${name} STATIC ${sources})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE -Wall -Wextra $<$<CONFIG:Debug>:-Werror>)
  target_link_libraries(${name} PUBLIC ${ARG_LINKS} Qt6::Widgets)
  set(CORVALE_QT_MODULES ${CORVALE_QT_MODULES} ${name} CACHE INTERNAL "Qt modules built")
endfunction()

# corvale_qt_module_tests(<Module> [LINKS ...])
# GoogleTest program of a Qt module with the shared Qt test main (offscreen
# platform, DejaVu font, pixel ratio 1); QTest drives input.
function(corvale_qt_module_tests module)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources OR NOT TARGET ${module})
    return()
  endif()
  add_executable(${module}Tests ${sources})
  set_target_properties(${module}Tests PROPERTIES AUTOMOC ON)
  target_compile_options(${module}Tests PRIVATE -Wall -Wextra)
  corvale_test_paths(${sources})
  target_link_libraries(${module}Tests PRIVATE ${module} ${ARG_LINKS} CorvaleQtTestMain Qt6::Test GTest::gmock)
  gtest_discover_tests(${module}Tests DISCOVERY_TIMEOUT 60
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "CORVALE_LOG_LEVEL=warn;QT_QPA_PLATFORM=offscreen" LABELS ${module})
endfunction()
