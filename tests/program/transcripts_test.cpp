// Scripted runs of the whole program against their expected console and report.
#include "tests/support/transcript.hpp"

QUILLO_TRANSCRIPTS(ProgramTranscripts, "program");
