#pragma once
// The file's bulk writer (Motore::scritturaMassiva): new rows gathered and
// written sixteen to a multi-row INSERT through the engine's own statements.

#include "Motore.h"

#include <memory>

std::unique_ptr<ScritturaMassiva> NuovaScritturaSqlite(Motore& motore, const DefTabella& tabella);
