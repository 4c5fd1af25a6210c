// The host option table, its parser and the usage text built from it.
#include "host/hostoptions.h"

#include <cstring>

namespace {

bool ApplyHelp(HOSTOPTIONS& o, const char*, std::string&) {
  o.showHelp = true;
  return true;
}

bool ApplyVersion(HOSTOPTIONS& o, const char*, std::string&) {
  o.showVersion = true;
  return true;
}

} // namespace

const std::vector<HOSTOPTIONSPEC>& HostOptionTable() {
  static const std::vector<HOSTOPTIONSPEC> table = {
      {"--help", nullptr, "print this help and exit", ApplyHelp},
      {"--version", nullptr, "print the version and exit", ApplyVersion},
  };
  return table;
}

HOSTPARSERESULT ParseHostOptions(int argc, const char* const argv[], HOSTOPTIONS& options) {
  HOSTPARSERESULT result;
  result.programArgs.push_back(argc > 0 && argv[0] != nullptr ? argv[0] : "corvandel");
  int i = 1;
  for (; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strncmp(arg, "--", 2) != 0)
      break;
    if (std::strcmp(arg, "--") == 0) {
      ++i;
      break;
    }
    // "--name=value" or "--name value".
    std::string name = arg;
    const char* inlineValue = nullptr;
    size_t eq = name.find('=');
    if (eq != std::string::npos) {
      inlineValue = arg + eq + 1;
      name.resize(eq);
    }
    const HOSTOPTIONSPEC* spec = nullptr;
    for (const HOSTOPTIONSPEC& s : HostOptionTable())
      if (name == s.name)
        spec = &s;
    if (spec == nullptr) {
      result.ok = false;
      result.error = "unknown option '" + name + "'";
      return result;
    }
    const char* value = nullptr;
    if (spec->valueName != nullptr) {
      if (inlineValue != nullptr) {
        value = inlineValue;
      } else if (i + 1 < argc) {
        value = argv[++i];
      } else {
        result.ok = false;
        result.error = "option '" + name + "' needs a value " + spec->valueName;
        return result;
      }
    } else if (inlineValue != nullptr) {
      result.ok = false;
      result.error = "option '" + name + "' takes no value";
      return result;
    }
    std::string error;
    if (!spec->apply(options, value, error)) {
      result.ok = false;
      result.error = "option '" + name + "': " + error;
      return result;
    }
  }
  for (; i < argc; ++i)
    result.programArgs.push_back(argv[i]);
  return result;
}

std::string HostUsage(const char* programName) {
  std::string text = "Usage: ";
  text += programName;
  text += " [HOST OPTIONS] CONFIG-FILE [/b]\n\n"
          "Renders the scene that CONFIG-FILE describes; with /b as the second\n"
          "argument it measures the two triangle drawing paths instead.\n\n"
          "Host options (before the program's own arguments):\n";
  for (const HOSTOPTIONSPEC& s : HostOptionTable()) {
    std::string left = std::string("  ") + s.name;
    if (s.valueName != nullptr)
      left += std::string(" ") + s.valueName;
    if (left.size() < 26)
      left.resize(26, ' ');
    else
      left += "  ";
    text += left + s.help + "\n";
  }
  return text;
}
