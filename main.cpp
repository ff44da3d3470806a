#include "routegen/driver.h"

int main(int argc, char** argv) { return tarnvel::TarnvelMain(argc, argv); }
