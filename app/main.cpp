#include "lib/run.hpp"

int main(int argc, char** argv) { return orvane::lib::run(argc, argv); }
