#pragma once

// wib2-cli make [OPTIONS] TARGET ADDRESS: prints definition entries with the shortest
// pattern that finds ADDRESS in TARGET and nowhere else. argv[0] is "make". Returns
// the exit status.
int RunMakeCommand(int argc, char** argv);
