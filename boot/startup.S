// The image's entry point. In order, it
//
//   1. puts the processor into a known state,
//   2. copies the image to LINK_ADDRESS, out of the kernel's way, unless it is already there,
//   3. clears the variables and sets the stack,
//   4. jumps to run_boot_sequence in the copy. Only from there on may static data be used.
//
// Until that jump it runs wherever the boot loader placed it, so every branch is relative. That
// place must not overlap LINK_ADDRESS to BSS_END, unless it is LINK_ADDRESS itself.
//
// It writes t0 to t3, ra and sp. It must leave a0 to a3 alone: they belong to the kernel.
// An indented instruction sits in a delay slot.

#include "boot/memory_map.h"
#include "boot/processor.h"

#define t0 $8
#define t1 $9
#define t2 $10
#define t3 $11

#define CP0_COUNT $9
#define CP0_COMPARE $11
#define CP0_STATUS $12
#define CP0_CAUSE $13
#define CP0_CONFIG $16
#define CP0_WATCH_LO $18
#define CP0_WATCH_HI $19

#define STATUS_CU0 0x10000000
#define STATUS_MODE_BITS 0x1f  // IE, EXL, ERL and KSU
#define CONFIG_K0 7
#define CONFIG_K0_WRITE_BACK 3

        .section .entry, "ax"
        .balign 4
        .set    noreorder
        .set    noat
        .globl  startup
        .type   startup, @function
startup:
        // No watchpoints and no pending exception.
        mtc0    $zero, CP0_WATCH_LO
        mtc0    $zero, CP0_WATCH_HI
        mtc0    $zero, CP0_CAUSE

        // Kernel mode, interrupts off, coprocessor 0 usable.
        mfc0    t0, CP0_STATUS
        li      t1, STATUS_CU0 | STATUS_MODE_BITS
        or      t0, t1
        xori    t0, STATUS_MODE_BITS
        mtc0    t0, CP0_STATUS
        ehb

        // Cache kseg0, with write-back.
        mfc0    t0, CP0_CONFIG
        li      t1, ~CONFIG_K0
        and     t0, t1
        ori     t0, CONFIG_K0_WRITE_BACK
        mtc0    t0, CP0_CONFIG
        nop

        // Restart the timer.
        mtc0    $zero, CP0_COUNT
        mtc0    $zero, CP0_COMPARE
        ehb

        // Find the displacement, t0: where this code runs, less where it was linked.
        la      t0, .Lprobe
        bal     .Lprobe
         nop
.Lprobe:
        subu    t0, $ra, t0
        la      t2, BSS_START
        beqz    t0, .Lclear_variables
         nop

        // Copy the image, word by word, from t0 to t1.
        li      t1, LINK_ADDRESS
        addu    t0, t1
1:      lw      t3, 0(t0)
        addiu   t0, 4
        addiu   t1, 4
        bne     t1, t2, 1b
         sw     t3, -4(t1)

        // Make the copy visible to instruction fetch. A last, partial line is left out: the link
        // layout asserts that it holds no code.
        li      t0, LINK_ADDRESS
        li      t1, -CACHE_LINE_SIZE
        and     t1, t2
1:      cache   HIT_WRITEBACK_INV_D, 0(t0)
        addiu   t0, CACHE_LINE_SIZE
        bne     t0, t1, 1b
         cache  HIT_INVALIDATE_I, -CACHE_LINE_SIZE(t0)
        sync

.Lclear_variables:
        la      t1, BSS_END
1:      addiu   t2, 4
        bne     t2, t1, 1b
         sw     $zero, -4(t2)

        // Set the stack and leave for the copy.
        la      $sp, STACK_TOP - ARGUMENT_SAVE_AREA
        la      t0, run_boot_sequence
        jr      t0
         nop
        .size   startup, . - startup
