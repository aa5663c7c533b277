# Every target of ours builds with the same warnings; third-party headers come in as SYSTEM.
function(tessaro_warnings target)
    if(MSVC)
        target_compile_options(${target} PRIVATE /W4)
    else()
        target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor)
    endif()
endfunction()

# What every test process runs with: its own settings and data folders in the build tree, so
# that no test reads or writes the settings, names file or Qt dialog history of whoever runs
# it (a language chosen there would change every text a test expects).
function(tessaro_test_environment out name)
    set(home ${CMAKE_BINARY_DIR}/test-home/${name})
    set(${out} "TESSARO_HOME=${home}/settings;XDG_CONFIG_HOME=${home}/config;XDG_DATA_HOME=${home}/data;XDG_CACHE_HOME=${home}/cache" PARENT_SCOPE)
endfunction()

# Registers the tests of a GoogleTest binary (discovered at build time) with the test
# environment; extra test properties may follow.
function(tessaro_discover_tests name)
    tessaro_test_environment(environment ${name})
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "${environment}" ${ARGN})
endfunction()

# A core test binary: GoogleTest, discovered at build time (core tests need no display).
function(tessaro_core_test name)
    add_executable(${name} ${ARGN})
    tessaro_warnings(${name})
    target_link_libraries(${name} PRIVATE tessaro_core tessaro_region_test_main GTest::gmock)
    target_compile_definitions(${name} PRIVATE TESSARO_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data"
                                               TESSARO_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    tessaro_discover_tests(${name})
endfunction()
