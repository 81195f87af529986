# The ARM build. It links all that does not depend on the kernel into wrapper.o, once; from that and
# image.ld, tools/make-image makes an image for any kernel without compiling anything.
include(cmake/libfdt.cmake)

set(cxx_options -Wconversion -fno-exceptions -fno-rtti -fno-threadsafe-statics)
set(size_options -Os -flto -fno-jump-tables -fno-move-loop-invariants -fno-shrink-wrap)
add_compile_options(
    ${size_options} -ffunction-sections -fno-short-enums -fno-strict-aliasing
    "$<$<COMPILE_LANGUAGE:CXX>:${cxx_options}>"
    "$<$<COMPILE_LANGUAGE:C,CXX>:-include${PROJECT_SOURCE_DIR}/lib/hidden.h>")
add_link_options(-nostdlib -Wl,--fatal-warnings,--no-enum-size-warning,-z,noexecstack)

# The image and the demo kernel both use these.
add_library(runtime OBJECT ${lib_sources} lib/string.cpp boot/machine.S boot/stack_guard.cpp)
target_link_libraries(runtime PUBLIC libfdt)

add_executable(wrapper
    image/boot_header.S
    image/pe_header.S
    image/payload.cpp
    boot/start.S
    boot/cache_on.S
    boot/cache_table.S
    boot/cache_off.S
    boot/cache_clean.S
    boot/kernel_entry.S
    boot/hyp_stub.S
    boot/supervisor_mode.S
    boot/runtime_hooks.S
    ${wrapper_sources}
    ${decoder_sources}
    ${stub_sources})
set_target_properties(wrapper PROPERTIES SUFFIX .o)
target_link_options(wrapper PRIVATE
    -r -Wl,--unique=.text                    # keep the sections apart for the final link to drop
    -flinker-output=dyn -flto-partition=one  # optimise as a whole, although the link is partial
    -ffunction-sections -fsection-anchors
    -fno-zero-initialized-in-bss)            # bss is the wrapper's, which clears it under the stub
target_link_libraries(wrapper runtime gcc)

# libfdt and the compiler's own code reach these in ways that link-time optimisation does not see.
set_source_files_properties(lib/string.cpp boot/stack_guard.cpp PROPERTIES COMPILE_OPTIONS -fno-lto)

add_custom_command(OUTPUT image.ld
    COMMAND ${CMAKE_C_COMPILER} -E -P -undef -x c -I ${PROJECT_SOURCE_DIR}
            ${PROJECT_SOURCE_DIR}/image/image.ld -o image.ld
    DEPENDS image/image.ld image/layout.h)
add_custom_target(link_script DEPENDS ${PROJECT_BINARY_DIR}/image.ld)
add_dependencies(wrapper link_script)

# A flat binary, NAME.bin, of the executable NAME.
function(flatten name)
    add_custom_command(OUTPUT ${name}.bin
        COMMAND ${CMAKE_OBJCOPY} -O binary $<TARGET_FILE:${name}> ${name}.bin
        DEPENDS ${name})
endfunction()

add_executable(demo demo/start.S demo/main.cpp demo/device_tree.cpp demo/report.cpp demo/uefi.cpp)
set_target_properties(demo PROPERTIES SUFFIX .elf LINK_DEPENDS ${PROJECT_SOURCE_DIR}/demo/demo.ld)
target_link_options(demo PRIVATE
    -T ${PROJECT_SOURCE_DIR}/demo/demo.ld -Wl,--gc-sections,--fix-v4bx,--no-warn-rwx-segments)
target_link_libraries(demo runtime gcc)
flatten(demo)

set(run_tool ${CMAKE_COMMAND} -E env ZORVO_ARM_BUILD=${PROJECT_BINARY_DIR})
add_custom_command(OUTPUT demo-kernel.bin
    COMMAND ${run_tool} ${PROJECT_SOURCE_DIR}/tools/make-demo-kernel demo-kernel.bin
    DEPENDS ${PROJECT_BINARY_DIR}/demo.bin tools/make-demo-kernel)
add_custom_command(OUTPUT demo-image.img demo-image.elf
    COMMAND ${run_tool} ${PROJECT_SOURCE_DIR}/tools/make-image
            --elf demo-image.elf demo-kernel.bin demo-image.img
    DEPENDS wrapper ${PROJECT_BINARY_DIR}/image.ld ${PROJECT_BINARY_DIR}/demo-kernel.bin
            image/payload.S tools/make-image tools/check-position-independence)

# What the boot tests put in the place of a boot loader or a firmware.
foreach(name loader thumb_firmware)
    add_executable(test_${name} tests/boot/${name}.S)
    target_link_options(test_${name} PRIVATE -Ttext=0 -Wl,--entry=0)
    flatten(test_${name})
endforeach()

add_custom_target(images ALL DEPENDS demo-image.img test_loader.bin test_thumb_firmware.bin)
