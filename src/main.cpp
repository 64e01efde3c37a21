// The program's entry; src/app/ composes the parts.
#include "app/program.h"

int main(int argc, char** argv) { return netmeridian::RunProgram(argc, argv); }
