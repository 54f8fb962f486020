// The display driver module's bytes, placed in the program by the build (loader.cpp loads
// them). WIN16_DRIVER_MODULE names the module file the build made.
asm(".section .rodata\n"
    ".balign 64\n"
    ".global win16_driver_blob\n"
    "win16_driver_blob:\n"
    ".incbin \"" WIN16_DRIVER_MODULE
    "\"\n"
    ".global win16_driver_blob_end\n"
    "win16_driver_blob_end:\n"
    ".previous\n");
