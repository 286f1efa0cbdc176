/*
 * Passes the process arguments to ProcessEntry and returns its exit code unchanged.
 */
#include "launcher/app/process_entry.h"

int main(int argc, char** argv) { return ProcessEntry(argc, argv); }
