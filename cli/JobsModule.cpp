// The jobs module's entry point: the commands it registered (convert, formats).
#include "cli/CliCommand.h"

extern "C" __attribute__((visibility("default"))) const std::vector<CliCommand>* QuillmarCliJobsCommands() {
    return &CliCommands();
}
