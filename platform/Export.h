#pragma once
// SNS_EXPORT marks a symbol of the executable for its own export table: the
// dynamic symbol table of an ELF file, the export table of a PE file. Each
// platform's spelling is set with the platform library (CMakeLists.txt
// beside this file), so code that exports never asks which platform it is.
