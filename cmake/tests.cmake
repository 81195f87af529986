# The host build: three test programs, of which two examine what the ARM build has made.
set(ZORVO_ARM_BUILD "" CACHE PATH "The folder of the ARM build")

find_package(GTest REQUIRED)
include(GoogleTest)

set(sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all)

add_library(test_support STATIC
    tests/support/built_image.cpp
    tests/support/data.cpp
    tests/support/shell.cpp)
target_compile_definitions(test_support PRIVATE
    PROJECT_FOLDER="${PROJECT_SOURCE_DIR}" ARM_BUILD_FOLDER="${ZORVO_ARM_BUILD}")
target_compile_options(test_support PRIVATE -O1)
target_link_libraries(test_support PUBLIC GTest::gmock_main lzma)

function(add_test_program name)
    add_executable(${name} ${ARGN})
    target_link_libraries(${name} PRIVATE test_support)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES)
endfunction()

# The product's C++, with host_machine.cpp in the place of what only an ARM processor has.
add_library(product OBJECT
    ${lib_sources} lib/string.cpp ${decoder_sources} ${wrapper_sources} ${stub_sources})
target_compile_options(product PRIVATE -O1 -fno-strict-aliasing PUBLIC ${sanitizers})
target_link_options(product PUBLIC ${sanitizers})
target_link_libraries(product PUBLIC fdt)

# The string routines get names of their own, so that they do not replace the host's.
foreach(name memset memcpy memmove memcmp memchr strnlen strlen strncmp strcmp strchr strrchr strstr)
    set_property(SOURCE lib/string.cpp APPEND PROPERTY COMPILE_DEFINITIONS ${name}=own_${name})
endforeach()

add_test_program(unit_tests
    tests/support/fake_devices.cpp
    tests/support/fake_firmware.cpp
    tests/support/host_machine.cpp
    tests/unit/command_line_test.cpp
    tests/unit/console_test.cpp
    tests/unit/device_tree_test.cpp
    tests/unit/display_test.cpp
    tests/unit/kernel_tables_test.cpp
    tests/unit/lib_test.cpp
    tests/unit/loaders_test.cpp
    tests/unit/memory_test.cpp
    tests/unit/stub_main_test.cpp
    tests/unit/wrapper_test.cpp
    tests/unit/xz_test.cpp)
target_link_libraries(unit_tests PRIVATE product)

add_test_program(cpu_tests
    tests/cpu/cache_test.cpp
    tests/cpu/emulator.cpp
    tests/cpu/hyp_stub_test.cpp
    tests/cpu/road_test.cpp)
target_compile_options(cpu_tests PRIVATE -O1)
target_link_libraries(cpu_tests PRIVATE unicorn)

add_test_program(boot_tests
    tests/boot/image_test.cpp
    tests/boot/qemu.cpp
    tests/boot/raw_road_test.cpp
    tests/boot/uefi_road_test.cpp)
