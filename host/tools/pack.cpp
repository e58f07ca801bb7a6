// Builds the payload folder from app/ and the npm-provided files: the build
// folder copy of src/ and i18n/, the shell id, and app-manifest.json. Can
// also write the pack file the executable embeds.
//
//   farsel-pack --app app --extras tools/payload-extras.txt [--release 2.6.0 --site https://…]
//               --out build/payload [--pack build/payload.pack]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "manifest.h"
#include "pack_files.h"
#include "pack_radio.h"
#include "pack_sheets.h"
#include "pack_shell.h"

namespace fs = std::filesystem;

namespace {

struct Options {
  std::string appDir, extras, outDir, packFile;
  ShellFacts facts;
};

// Each step returns "" or the reason the build stops.
std::string parseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string k = argv[i];
    if (k == "--app") o.appDir = argv[i + 1];
    else if (k == "--extras") o.extras = argv[i + 1];
    else if (k == "--out") o.outDir = argv[i + 1];
    else if (k == "--pack") o.packFile = argv[i + 1];
    else if (k == "--release") o.facts.release = argv[i + 1];
    else if (k == "--site") o.facts.site = argv[i + 1];
    else return "unknown option " + k;
  }
  if (o.appDir.empty() || o.outDir.empty()) return "usage: farsel-pack --app DIR [--extras FILE] --out DIR [--pack FILE]";
  return "";
}

bool readFile(const fs::path& p, std::string& out) {
  std::ifstream f(p, std::ios::binary);
  if (!f) return false;
  std::ostringstream ss;
  ss << f.rdbuf();
  out = ss.str();
  return true;
}

// Writes only when the content differs, so unchanged files keep their times
// and the embedding step stays incremental.
bool writeIfChanged(const fs::path& p, const std::string& data) {
  std::string old;
  if (readFile(p, old) && old == data) return true;
  std::error_code ec;
  fs::create_directories(p.parent_path(), ec);
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(data.data(), static_cast<std::streamsize>(data.size()));
  return static_cast<bool>(f);
}

bool hidden(const fs::path& rel) {
  for (const auto& el : rel)
    if (el.string().starts_with(".")) return true;
  return false;
}

// Every file under app/ but hidden ones and the manifests the build writes.
std::string readAppFiles(const std::string& appDir, Files& files) {
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(appDir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    const fs::path rel = fs::relative(it->path(), appDir);
    if (hidden(rel)) continue;
    const std::string name = rel.generic_string();
    if (name == kManifestName || name == std::string(kRadioDir) + std::string(kManifestName)) continue;
    if (!safeName(name)) return "unsafe payload name: " + name;
    if (!readFile(it->path(), files[name])) return "cannot read " + it->path().string();
  }
  if (ec) return "cannot list " + appDir + ": " + ec.message();
  return "";
}

// The extras list: "payload name<TAB>source file" lines; "#" starts a comment.
std::string readExtras(const std::string& list, Files& files) {
  std::ifstream in(list);
  if (!in) return "cannot read " + list;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const auto tab = line.find('\t');
    if (tab == std::string::npos) return "bad extras line: " + line;
    const std::string name = line.substr(0, tab), src = line.substr(tab + 1);
    if (!safeName(name)) return "unsafe payload name: " + name;
    if (!readFile(src, files[name])) return "missing extra file: " + src;
  }
  return "";
}

std::int64_t buildTime(const std::string& appDir) {
  if (const char* e = std::getenv("SOURCE_DATE_EPOCH"); e && *e) return std::strtoll(e, nullptr, 10);
  std::string cmd = "git -C '" + appDir + "' log -1 --format=%ct 2>/dev/null";
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[64] = {0};
    bool got = std::fgets(buf, sizeof buf, p) != nullptr;
    pclose(p);
    if (got && std::atoll(buf) > 0) return std::atoll(buf);
  }
  return static_cast<std::int64_t>(std::time(nullptr));
}

// The build folder: a copy of src/ and i18n/ named by their content, which
// the page and the worker load from. Returns its name.
std::string addBuildFolder(Files& files) {
  auto isShellCode = [](const std::string& n) { return n.starts_with("src/") || n.starts_with("i18n/"); };
  const std::string build = "v-" + digestOf(files, isShellCode).substr(0, 8);
  Files copies;
  for (const auto& [name, data] : files)
    if (isShellCode(name)) copies[build + "/" + name] = data;
  files.merge(copies);
  fillIn(files, {"index.html", "sw.js"}, "@BUILD@", build);
  return build;
}

// The shell id names the whole payload as the browser sees it, before the
// id itself is written into the page and the worker. Returns it.
std::string stampShell(Files& files) {
  const std::string shell = digestOf(files).substr(0, 10);
  fillIn(files, {"index.html", "sw.js"}, "@SHELL@", shell);
  return shell;
}

// The output folder holds exactly the payload: stale files go, and then
// folders left empty.
std::string writeFolder(const fs::path& out, const Files& files, const std::string& manifest) {
  std::set<fs::path> wanted;
  for (const auto& [name, data] : files) {
    wanted.insert(out / name);
    if (!writeIfChanged(out / name, data)) return "cannot write " + (out / name).string();
  }
  wanted.insert(out / std::string(kManifestName));
  if (!writeIfChanged(out / std::string(kManifestName), manifest)) return "cannot write the manifest";
  std::error_code ec;
  std::vector<fs::path> stale;
  for (auto it = fs::recursive_directory_iterator(out, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    if (!it->is_directory() && !wanted.contains(it->path())) stale.push_back(it->path());
  for (const auto& p : stale) fs::remove(p, ec);
  for (bool again = true; again;) {
    again = false;
    std::vector<fs::path> empty;
    for (auto it = fs::recursive_directory_iterator(out, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
      if (it->is_directory() && fs::is_empty(it->path())) empty.push_back(it->path());
    for (const auto& p : empty) again |= fs::remove(p, ec);
  }
  return "";
}

// Little-endian, whatever the build machine's order.
template <class T>
void put(std::string& out, T v) {
  for (std::size_t i = 0; i < sizeof v; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}

// "FPK1", the file count, then each name with its offset and size, then the
// contents in the same order.
std::string packOf(const Files& files) {
  std::string head = "FPK1";
  put(head, static_cast<std::uint32_t>(files.size()));
  std::size_t headSize = head.size();
  for (const auto& [name, data] : files) headSize += 4 + name.size() + 16;
  std::uint64_t off = headSize;
  for (const auto& [name, data] : files) {
    put(head, static_cast<std::uint32_t>(name.size()));
    head += name;
    put(head, off);
    put(head, static_cast<std::uint64_t>(data.size()));
    off += data.size();
  }
  for (const auto& [name, data] : files) head += data;
  return head;
}

std::string writePack(const std::string& packFile, Files files, const std::string& manifest) {
  files[std::string(kManifestName)] = manifest;
  return writeIfChanged(packFile, packOf(files)) ? "" : "cannot write " + packFile;
}

int fail(const std::string& msg) {
  std::cerr << "farsel-pack: " << msg << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  if (std::string err = parseOptions(argc, argv, opt); !err.empty()) return fail(err);
  Files files;
  if (std::string err = readAppFiles(opt.appDir, files); !err.empty()) return fail(err);
  if (!opt.extras.empty())
    if (std::string err = readExtras(opt.extras, files); !err.empty()) return fail(err);

  // The radio is built first: its files are part of the main payload.
  const std::int64_t built = buildTime(opt.appDir);
  stampFacts(files, opt.facts);
  // Before either sheet is named, so both ids follow the shared rules.
  if (std::string err = writeSharedSheet(files, {"app.css", std::string(kRadioDir) + "app.css"}); !err.empty())
    return fail(err);
  if (std::string err = packRadio(files, built); !err.empty()) return fail(err);
  if (std::string err = stampModuleLists(files); !err.empty()) return fail(err);
  const std::string build = addBuildFolder(files);
  const std::string shell = stampShell(files);
  const Manifest m = manifestOf(kAppId, shell, built, files);
  const std::string manifest = manifestJson(m);

  if (std::string err = writeFolder(opt.outDir, files, manifest); !err.empty()) return fail(err);
  if (!opt.packFile.empty())
    if (std::string err = writePack(opt.packFile, files, manifest); !err.empty()) return fail(err);
  std::cout << "payload " << m.version << " shell " << shell << " build " << build << ", " << files.size() + 1
            << " files\n";
  return 0;
}
