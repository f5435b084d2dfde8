#pragma once
// The program's classes: registered in one fixed order, then their static
// initialisers run, both from the process entry.

namespace program {

// Registers the runtime's, the kit's and then the program's classes.
void registerAllClasses();
// Runs every static initialiser of the program.
void runStaticInitialisers();

}  // namespace program
