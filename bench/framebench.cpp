// framebench: whole frames of the renderer on torus scenes of 1k to 1M
// triangles, headless, at 640 x 480 and 1024 x 768, textured Gouraud and flat;
// one line per case. framebench_compare.py pairs it with the whole-frame peer.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const kUsage =
    "Usage: framebench [OPTIONS]\n"
    "Whole frames of the renderer, headless, one line per case:\n"
    "  framebench scene=S mode=WxH shading=textured|flat threads=N fps=F\n\n"
    "  --build DIR       the build tree (default: the one this program is in)\n"
    "  --dir DIR         where the scenes are made (default: BUILD/bench/framebench-scenes)\n"
    "  --scenes LIST     torus1k,torus10k,torus100k,torus1M (default: all)\n"
    "  --modes LIST      640x480,1024x768 (default: both)\n"
    "  --shading LIST    textured,flat (default: both)\n"
    "  --threads N       the renderer's --threads (default 1)\n"
    "  --frames N        frames a run (default: by scene, a few seconds each)\n"
    "  --repeats N       runs a case, the best kept (default 1)\n"
    "  --prepare         make the scenes, print their folder and stop\n";

// The name is both the key for --scenes and the stem of the model and configuration files. The
// triangle count follows from the two divisions: torus10k has 2 x 100 x 50 = 10000.
struct SCENE {
  const char* name;
  int segments;
  int sides;
  int frames; // a run of a few seconds before any tuning
};

// Ring 100, tube 40 like the sample's torus; 2 x segments x sides triangles.
const SCENE kScenes[] = {
    {"torus1k", 25, 20, 3000},
    {"torus10k", 100, 50, 1000},
    {"torus100k", 250, 200, 100},
    {"torus1M", 1000, 500, 10},
};

// Empty items are dropped, so "a,,b" gives a and b, and an empty text gives an empty list, which
// for --scenes selects the whole table.
std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ','))
    if (!item.empty())
      out.push_back(item);
  return out;
}

bool Exists(const std::string& path) {
  return access(path.c_str(), F_OK) == 0;
}

// Makes one shell word: inside single quotes the shell takes characters literally, and a single
// quote itself is written by closing, escaping and reopening. The text a'b becomes 'a'\''b'.
std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s)
    out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Runs a shell command and returns what it printed; status in *status.
std::string Run(const std::string& command, int* status) {
  std::string out;
  // The pipe carries standard output alone; a caller that wants the error text as well adds 2>&1
  // to its command.
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    *status = -1;
    return out;
  }
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    out.append(buffer, n);
  // pclose returns a wait status, not an exit code. A shell ended by a signal is reported as -1,
  // the same as a pipe that could not be opened.
  const int raw = pclose(pipe);
  *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return out;
}

bool Copy(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary);
  // Inserting a buffer that yields no characters sets the failure bit on out, so an empty source
  // counts as a failed copy just as a missing one does.
  out << in.rdbuf();
  return in.good() && out.good();
}

// The sample's configuration with another model and screen mode.
bool WriteConfig(const std::string& sample, const std::string& target, const std::string& model,
                 const std::string& mode) {
  std::ifstream in(sample);
  if (!in)
    return false;
  std::ofstream out(target);
  std::string line;
  while (std::getline(in, line)) {
    // The whole line is replaced, whatever value it had: mode 640x480 is written as MODE =
    // 640x480x256. Lines matching neither pattern are copied as they are.
    if (line.find("MODE = ") != std::string::npos)
      line = "    MODE = " + mode + "x256";
    else if (line.find("FILE = torus.asc") != std::string::npos)
      line = "    FILE = " + model;
    out << line << "\n";
  }
  return out.good();
}

bool Prepare(const std::string& build, const std::string& dir, const std::vector<const SCENE*>& scenes,
             const std::vector<std::string>& modes) {
  // With -p an existing folder is no error, so a second run can use the same one.
  if (std::system(("mkdir -p " + Quote(dir)).c_str()) != 0)
    return false;
  const std::string samples = build + "/samples/";
  for (const char* file : {"tiles.bmp", "sky.bmp", "shade.tab", "haze.tab", "blend.tab"})
    if (!Copy(samples + file, dir + "/" + file)) {
      std::fprintf(stderr, "framebench: cannot copy %s%s (is the build complete?)\n", samples.c_str(), file);
      return false;
    }
  // Flat shading, untextured: F and S held from the first frame on.
  std::ofstream keys(dir + "/flat.keys");
  keys << "frame 0 down F\nframe 0 down S\n";
  if (!keys.good())
    return false;
  for (const SCENE* s : scenes) {
    const std::string model = std::string(s->name) + ".asc";
    // A model already in the folder is reused, while the configurations below are written again on
    // each run. After a change to segments or sides in kScenes the old .asc file must be deleted
    // for the change to take effect.
    if (!Exists(dir + "/" + model)) {
      int status = 0;
      // scenegen writes under a .part name and mv follows only when it succeeds, so an interrupted
      // run leaves no half-written model that the test above would take for a finished one.
      Run("cd " + Quote(dir) + " && " + Quote(build + "/tools/scenegen") + " torus 100 40 " +
              std::to_string(s->segments) + " " + std::to_string(s->sides) + " -o " + model + ".part && mv " +
              model + ".part " + model,
          &status);
      if (status != 0) {
        std::fprintf(stderr, "framebench: scenegen failed for %s\n", s->name);
        return false;
      }
    }
    for (const std::string& mode : modes)
      if (!WriteConfig(samples + "demo.cfg", dir + "/" + s->name + "-" + mode + ".cfg", model, mode))
        return false;
  }
  return true;
}

// One headless run; the frame rate the renderer printed, or -1.
double RunCase(const std::string& build, const std::string& dir, const SCENE& s, const std::string& mode,
               const std::string& shading, int threads, int frames) {
  // The run starts inside the scene folder because the model, the key script and the configuration
  // are given by bare file names.
  std::string command = "cd " + Quote(dir) + " && " + Quote(build + "/host/corvandel") + " --headless";
  // Always said: the renderer's own default is every core.
  command += " --threads " + std::to_string(threads);
  command += " --frames " + std::to_string(frames);
  // Textured needs no key script: the world builder already sets the meshes to textured Gouraud.
  if (shading == "flat")
    command += " --keys flat.keys";
  command += " " + Quote(std::string(s.name) + "-" + mode + ".cfg") + " 2>&1";
  int status = 0;
  const std::string out = Run(command, &status);
  // The last match is taken, in case the words also occur earlier in the output. A run that exits
  // with 0 but prints no rate still counts as failed.
  const size_t at = out.rfind("Frame rate was ");
  if (status != 0 || at == std::string::npos) {
    // The report keeps the last 2000 characters of the output, where the reason for stopping is
    // most likely to be.
    std::fprintf(stderr, "framebench: %s failed (status %d):\n%s\n", command.c_str(), status,
                 out.substr(out.size() > 2000 ? out.size() - 2000 : 0).c_str());
    return -1;
  }
  // atof stops at the first character that is not part of the number: "61.25 fps." gives 61.25.
  return std::atof(out.c_str() + at + std::strlen("Frame rate was "));
}

std::string BuildOfThisProgram() {
  char path[4096];
  // readlink writes no terminator, so the string below is built from the returned length.
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0)
    return "build";
  std::string self(path, static_cast<size_t>(n));
  // BUILD/bench/framebench
  for (int i = 0; i < 2; ++i) {
    // Each pass cuts one path component: /w/out/bench/framebench becomes /w/out/bench, then
    // /w/out. With no slash left the result is the current folder.
    const size_t slash = self.rfind('/');
    self = slash == std::string::npos ? "." : self.substr(0, slash);
  }
  return self;
}

} // namespace

// Arguments are checked in full before Prepare touches the disk. The exit status is 2 for a bad
// argument, 1 when preparation or a case failed, and 0 otherwise.
int main(int argc, char* argv[]) {
  std::string build, dir;
  std::vector<std::string> sceneNames, modes = {"640x480", "1024x768"}, shadings = {"textured", "flat"};
  int threads = 1, frames = 0, repeats = 1;
  bool prepareOnly = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // An option that needs a value but stands last matches none of the branches below and ends in
    // the usage text.
    const bool more = i + 1 < argc;
    if (a == "-h" || a == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "--build" && more) {
      build = argv[++i];
    } else if (a == "--dir" && more) {
      dir = argv[++i];
    } else if (a == "--scenes" && more) {
      sceneNames = Split(argv[++i]);
    } else if (a == "--modes" && more) {
      modes = Split(argv[++i]);
    } else if (a == "--shading" && more) {
      shadings = Split(argv[++i]);
    } else if (a == "--threads" && more) {
      threads = std::atoi(argv[++i]);
    } else if (a == "--frames" && more) {
      frames = std::atoi(argv[++i]);
    } else if (a == "--repeats" && more) {
      repeats = std::atoi(argv[++i]);
    } else if (a == "--prepare") {
      prepareOnly = true;
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  // atoi turns text that is not a number into 0, which is refused here for threads and repeats.
  // For frames 0 is valid and means the scene's own count.
  if (threads < 1 || repeats < 1 || frames < 0) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (build.empty())
    build = BuildOfThisProgram();
  if (dir.empty())
    dir = build + "/bench/framebench-scenes";
  std::vector<const SCENE*> scenes;
  // The cases run in table order, not in the order given to --scenes. A name that is not in the
  // table is ignored as long as another one matches.
  for (const SCENE& s : kScenes)
    if (sceneNames.empty() || std::find(sceneNames.begin(), sceneNames.end(), s.name) != sceneNames.end())
      scenes.push_back(&s);
  if (scenes.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  for (const std::string& m : modes)
    if (m != "640x480" && m != "800x600" && m != "1024x768" && m != "1280x1024" && m != "1600x1200" &&
        m != "1920x1080" && m != "2560x1440") {
      std::fprintf(stderr, "framebench: unknown mode %s\n", m.c_str());
      return 2;
    }
  // RunCase treats whatever is not "flat" as textured, so a misspelt name must be stopped here or
  // it would be measured under the wrong label.
  for (const std::string& s : shadings)
    if (s != "textured" && s != "flat") {
      std::fprintf(stderr, "framebench: unknown shading %s\n", s.c_str());
      return 2;
    }
  if (!Prepare(build, dir, scenes, modes))
    return 1;
  if (prepareOnly) {
    std::printf("framebench scenes=%s\n", dir.c_str());
    return 0;
  }
  int failed = 0;
  for (const SCENE* s : scenes)
    for (const std::string& mode : modes)
      for (const std::string& shading : shadings) {
        // Starts at the value RunCase returns for a failure, so one good repeat is enough: -1,
        // 30.5 and 31.2 give 31.2.
        double best = -1;
        for (int r = 0; r < repeats; ++r) {
          const double fps = RunCase(build, dir, *s, mode, shading, threads, frames > 0 ? frames : s->frames);
          if (fps > best)
            best = fps;
        }
        if (best < 0) {
          // A failed case prints no result line and the remaining cases still run; the count
          // decides the exit status at the end.
          ++failed;
          continue;
        }
        std::printf("framebench scene=%s mode=%s shading=%s threads=%d fps=%.2f\n", s->name, mode.c_str(),
                    shading.c_str(), threads, best);
        // Standard output to a pipe or file is buffered in blocks; the flush lets a reader see
        // each result as soon as its case ends.
        std::fflush(stdout);
      }
  return failed == 0 ? 0 : 1;
}
