/* The link layout. It goes through the C preprocessor first. The link supplies RAM_SIZE. */

#include "boot/memory_map.h"

ENTRY(startup)

SECTIONS {
  .text LINK_ADDRESS : SUBALIGN(4) {
    *(.entry)
    *(.text .text.*)
  }
  .strings : {
    *(.rodata .rodata.*)
    . = ALIGN(4);
  }
  .stream : {
    compressed_kernel = .;
    *(.stream)
    IMAGE_END = .;
  }
  .bss ALIGN(4) (NOLOAD) : SUBALIGN(4) {
    BSS_START = .;
    *(.bss.stream_cursor)
    *(.bss.decoder_props)
    . += 4; /* reserved */
    *(.bss.kernel_image_size)
    *(.bss.kernel_load_address)
    *(.bss .bss.* COMMON)
    BSS_END = .;
  }
  STACK_TOP = BSS_END + STACK_SIZE;
  RAM_END = RAM_START + RAM_SIZE;

  /DISCARD/ : { *(.MIPS.abiflags .reginfo .note.* .comment .pdr) }

  /* The start-up serves none of these, so they must stay empty. */
  .data : { *(.data .data.*) }
  .constructors : { *(.init_array* .ctors*) }
  .unplaced : { INPUT_SECTION_FLAGS(SHF_ALLOC) *(*) }
}

ASSERT(startup == LINK_ADDRESS, "startup must be the image's first byte")
ASSERT(LINK_ADDRESS % CACHE_LINE_SIZE == 0, "the start-up's cache pass must begin on a line")
ASSERT(ADDR(.strings) == LINK_ADDRESS + SIZEOF(.text), "the strings must follow the code directly")
ASSERT(ADDR(.strings) <= (ABSOLUTE(BSS_START) & ~(CACHE_LINE_SIZE - 1)),
       "the start-up's cache pass must cover all code")
ASSERT(BSS_START - IMAGE_END < 4, "the variables must begin at the first word behind the image")
ASSERT(BSS_END - BSS_START == BSS_SIZE, "the variables must be exactly eight words")
ASSERT(SIZEOF(.data) == 0, "the image can have no initialised data")
ASSERT(SIZEOF(.constructors) == 0, "the image can have no static constructors")
ASSERT(SIZEOF(.unplaced) == 0, "a section has no place in the layout")
