# The stream, which the packaging step leaves in the folder where it assembles this file.

        .section .stream, "a"
        .incbin "kernel.lzma"
