#pragma once

// Gives the program somewhere to write when someone can read it. Started from a console, it
// writes to that console; started under a debugger without one, it gets a console of its own;
// otherwise it has none. Must run before the toolkit starts, which decides once where its
// messages go.
void attachConsole();
