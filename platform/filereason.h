// Why a file cannot be read, in the words the programs' messages use, so
// that a missing file and a damaged one are told apart the same way
// everywhere.
#pragma once

#include <string>

// Empty when the file can be opened for reading; otherwise "does not
// exist", "is a folder" or "cannot be opened: <the system's reason>".
std::string FileOpenProblem(const std::string& name);

// For a file its reader refused: the open problem, or, when it opens,
// "is damaged or not <what>" (what: "a colour table", "a model file", ...).
std::string UnreadableReason(const std::string& name, const std::string& what);
