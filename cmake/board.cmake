# What runs on the board:
#   libloader.a, loader.ld, loader.flags   the image's code, and how to link it with a stream
#   demo_kernel.bin                        the payload of a build that names no kernel
enable_language(ASM)

# The link layout places each variable by its section, and has no place for a table.
set(LAYOUT_OPTIONS -ffunction-sections -fdata-sections -fno-jump-tables -fno-tree-switch-conversion)

# Most code runs once and should be small. Link-time optimisation folds the console's layers into
# few stack frames. The two passes that are off duplicate code even at -Os.
set(SMALL_OPTIONS -Os -flto -fno-tree-loop-optimize -fno-thread-jumps -mno-check-zero-division)

# The decode loop is 99% of the boot, and short of registers: these options keep it from spilling
# them, and favour conditional moves over branches. scripts/run shows the effect of a change.
set(FAST_OPTIONS -O2 -fno-schedule-insns -fira-region=one -mbranch-cost=2)

add_compile_options(${LAYOUT_OPTIONS} -g -ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
                    -ffile-prefix-map=${PROJECT_BINARY_DIR}=.)

function(add_link_layout source)
  cmake_path(GET source FILENAME name)
  add_custom_command(
    OUTPUT ${name}
    COMMAND ${CMAKE_CXX_COMPILER} -E -P -undef -x c -I${PROJECT_SOURCE_DIR}
            ${PROJECT_SOURCE_DIR}/${source} -o ${name}
    DEPENDS ${source} boot/memory_map.h
    VERBATIM)
  add_custom_target(make_${name} ALL DEPENDS ${name})
endfunction()

add_library(decode_loop OBJECT decoder/decode_stream.cpp)
target_compile_options(decode_loop PRIVATE ${FAST_OPTIONS})

add_library(console OBJECT ${CONSOLE_SOURCES} console/hardware_board.cpp)
target_compile_options(console PUBLIC ${SMALL_OPTIONS})

add_link_layout(boot/loader.ld)
add_library(loader STATIC boot/startup.S boot/boot_sequence.cpp boot/regions_board.cpp
                          decoder/stream_header.cpp)
target_link_libraries(loader console decode_loop)
string(JOIN " " link_flags ${CMAKE_CXX_FLAGS} ${CMAKE_EXE_LINKER_FLAGS} ${LAYOUT_OPTIONS}
       ${SMALL_OPTIONS} -g)
file(WRITE ${PROJECT_BINARY_DIR}/loader.flags "${link_flags}\n")

add_link_layout(emulator/demo_kernel.ld)
add_executable(demo_kernel emulator/demo_kernel.cpp)
target_link_libraries(demo_kernel console)
target_link_options(demo_kernel PRIVATE -T demo_kernel.ld)
set_target_properties(demo_kernel PROPERTIES LINK_DEPENDS ${PROJECT_BINARY_DIR}/demo_kernel.ld)
add_custom_command(TARGET demo_kernel POST_BUILD
                   COMMAND ${CMAKE_OBJCOPY} -O binary demo_kernel demo_kernel.bin)
