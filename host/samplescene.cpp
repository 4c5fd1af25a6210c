// Finding and entering the sample scenes for --sample.
#include "host/samplescene.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The folder of the running program.
std::string ProgramFolder() {
  std::error_code ec;
  // The link names the running executable whatever the current folder or argv[0]. If it cannot be
  // read, the empty result makes FindSampleFolder return "".
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : self.parent_path().string();
}

// A relative path made absolute against the folder the user started in.
void MakeAbsolute(std::string& path) {
  // An empty path means the option was not given and must stay empty, since it would otherwise
  // turn into a folder's path.
  if (!path.empty()) {
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    if (!ec)
      path = absolute.string();
  }
}

} // namespace

// A folder counts only if it holds at least one scene, so an empty installed folder does not hide
// the build's samples.
std::string FindSampleFolder(const std::string& programFolder) {
  if (programFolder.empty())
    return "";
  // Installed: PREFIX/bin/corvandel beside PREFIX/share/corvandel. Built:
  // build/host/corvandel beside build/samples.
  for (const char* relative : {"../share/corvandel", "../samples"}) {
    std::error_code ec;
    fs::path folder = fs::weakly_canonical(fs::path(programFolder) / relative, ec);
    if (!ec && fs::is_directory(folder, ec) && !SampleNames(folder.string()).empty())
      return folder.string();
  }
  return "";
}

// A folder that cannot be opened gives an empty list, not an exception, because the error code
// ends the loop.
std::vector<std::string> SampleNames(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".cfg" && it->is_regular_file(ec))
      names.push_back(it->path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool EnterSample(HOSTOPTIONS& options, std::vector<std::string>& programArgs, std::string& error) {
  const std::string folder = FindSampleFolder(ProgramFolder());
  if (folder.empty()) {
    error = "no sample scenes were installed beside this program";
    return false;
  }
  const std::vector<std::string> names = SampleNames(folder);
  // The name must equal a listed one, so a path such as "../other" is refused here.
  if (std::find(names.begin(), names.end(), options.sample) == names.end()) {
    error = "no sample scene '" + options.sample + "' in " + folder + " (there are:";
    for (const std::string& name : names)
      error += " " + name;
    error += ")";
    return false;
  }
  // These steps must come before the change of folder below: relative paths resolve against the
  // current folder, which until then is the one the user started in.
  MakeAbsolute(options.keys);
  MakeAbsolute(options.capture);
  std::error_code ec;
  options.screenshotFolder = fs::current_path(ec).string();
  if (ec)
    options.screenshotFolder = ".";
  fs::current_path(folder, ec);
  if (ec) {
    error = "cannot enter " + folder + ": " + ec.message();
    return false;
  }
  // Index 0 is the program name, so the scene goes in behind it: {corvandel, /b} becomes
  // {corvandel, NAME.cfg, /b}, the form that main recognises as the benchmark.
  programArgs.insert(programArgs.begin() + (programArgs.empty() ? 0 : 1), options.sample + ".cfg");
  return true;
}
