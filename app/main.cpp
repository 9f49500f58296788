/*
 * Hands the command line to `orvane::assembly::run` and exits with its result.
 */
#include "assembly/run.hpp"

int main(int argc, char** argv) { return orvane::assembly::run(argc, argv); }
