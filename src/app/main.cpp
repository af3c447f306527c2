#include "app/runner.h"

int main(int argc, char** argv) { return RunZorbo(argc, argv); }
