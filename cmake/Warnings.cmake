# Every target of ours builds with the same warnings; third-party headers come in as SYSTEM.
function(tessaro_warnings target)
    if(MSVC)
        target_compile_options(${target} PRIVATE /W4)
    else()
        target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor)
    endif()
endfunction()

# A core test binary: GoogleTest, discovered at build time (core tests need no display).
function(tessaro_core_test name)
    add_executable(${name} ${ARGN})
    tessaro_warnings(${name})
    target_link_libraries(${name} PRIVATE tessaro_core GTest::gtest_main GTest::gmock)
    target_compile_definitions(${name} PRIVATE TESSARO_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data"
                                               TESSARO_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()
