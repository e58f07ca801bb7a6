// Builds the payload folder from app/ and the npm-provided files: the build
// folder copy of src/ and i18n/, the shell id, and app-manifest.json. Can
// also write the pack file the executable embeds.
//
//   farsel-pack --app app --extras tools/payload-extras.txt --out build/payload [--pack build/payload.pack]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "manifest.h"
#include "pack_radio.h"
#include "platform.h"

namespace fs = std::filesystem;

namespace {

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

std::string digestOf(const Files& files, auto&& keep) {
  std::vector<std::string_view> parts;
  for (const auto& [name, data] : files) {
    if (!keep(name)) continue;
    parts.push_back(name);
    parts.push_back(data);
  }
  return plat::sha256hex(parts);
}

void replaceAll(std::string& s, std::string_view from, std::string_view to) {
  for (auto pos = s.find(from); pos != std::string::npos; pos = s.find(from, pos + to.size()))
    s.replace(pos, from.size(), to);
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

bool hidden(const fs::path& rel) {
  for (const auto& el : rel)
    if (el.string().starts_with(".")) return true;
  return false;
}

int fail(const std::string& msg) {
  std::cerr << "farsel-pack: " << msg << "\n";
  return 1;
}

// Little-endian, whatever the build machine's order.
template <class T>
void put(std::string& out, T v) {
  for (std::size_t i = 0; i < sizeof v; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}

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

}  // namespace

int main(int argc, char** argv) {
  std::string appDir, extras, outDir, packFile;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string k = argv[i];
    if (k == "--app") appDir = argv[i + 1];
    else if (k == "--extras") extras = argv[i + 1];
    else if (k == "--out") outDir = argv[i + 1];
    else if (k == "--pack") packFile = argv[i + 1];
    else return fail("unknown option " + k);
  }
  if (appDir.empty() || outDir.empty())
    return fail("usage: farsel-pack --app DIR [--extras FILE] --out DIR [--pack FILE]");

  Files files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(appDir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    fs::path rel = fs::relative(it->path(), appDir);
    if (hidden(rel)) continue;
    std::string name = rel.generic_string();
    if (name == kManifestName || name == std::string(kRadioDir) + std::string(kManifestName)) continue;
    if (!safeName(name)) return fail("unsafe payload name: " + name);
    if (!readFile(it->path(), files[name])) return fail("cannot read " + it->path().string());
  }
  if (ec) return fail("cannot list " + appDir + ": " + ec.message());

  if (!extras.empty()) {
    std::ifstream list(extras);
    if (!list) return fail("cannot read " + extras);
    std::string line;
    while (std::getline(list, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line[0] == '#') continue;
      auto tab = line.find('\t');
      if (tab == std::string::npos) return fail("bad extras line: " + line);
      std::string name = line.substr(0, tab), src = line.substr(tab + 1);
      if (!safeName(name)) return fail("unsafe payload name: " + name);
      if (!readFile(src, files[name])) return fail("missing extra file: " + src);
    }
  }

  // The radio is built first: its files are part of the main payload.
  const std::int64_t built = buildTime(appDir);
  if (std::string err = packRadio(files, built); !err.empty()) return fail(err);

  // The build folder: a copy of src/ and i18n/ named by their content.
  auto isShellCode = [](const std::string& n) { return n.starts_with("src/") || n.starts_with("i18n/"); };
  const std::string build = "v-" + digestOf(files, isShellCode).substr(0, 8);
  Files copies;
  for (const auto& [name, data] : files)
    if (isShellCode(name)) copies[build + "/" + name] = data;
  files.merge(copies);

  for (const char* top : {"index.html", "sw.js"})
    if (auto it = files.find(top); it != files.end()) replaceAll(it->second, "@BUILD@", build);
  const std::string shell = digestOf(files, [](const std::string&) { return true; }).substr(0, 10);
  for (const char* top : {"index.html", "sw.js"})
    if (auto it = files.find(top); it != files.end()) replaceAll(it->second, "@SHELL@", shell);

  Manifest m;
  m.app = kAppId;
  m.shell = shell;
  m.built = built;
  for (const auto& [name, data] : files)
    m.files[name] = FileEntry{plat::sha256hex(data), static_cast<std::int64_t>(data.size())};
  m.version = plat::sha256hex(filesDigestJson(m.files)).substr(0, 12);
  const std::string manifest = manifestJson(m);

  // The output folder holds exactly the payload: stale files go.
  const fs::path out(outDir);
  std::set<fs::path> wanted;
  for (const auto& [name, data] : files) {
    wanted.insert(out / name);
    if (!writeIfChanged(out / name, data)) return fail("cannot write " + (out / name).string());
  }
  wanted.insert(out / std::string(kManifestName));
  if (!writeIfChanged(out / std::string(kManifestName), manifest)) return fail("cannot write the manifest");
  std::vector<fs::path> stale;
  for (auto it = fs::recursive_directory_iterator(out, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    if (!it->is_directory() && !wanted.contains(it->path())) stale.push_back(it->path());
  for (const auto& p : stale) fs::remove(p, ec);
  for (bool again = true; again;) {  // then folders left empty
    again = false;
    std::vector<fs::path> empty;
    for (auto it = fs::recursive_directory_iterator(out, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
      if (it->is_directory() && fs::is_empty(it->path())) empty.push_back(it->path());
    for (const auto& p : empty) again |= fs::remove(p, ec);
  }

  if (!packFile.empty()) {
    Files all = files;
    all[std::string(kManifestName)] = manifest;
    if (!writeIfChanged(packFile, packOf(all))) return fail("cannot write " + packFile);
  }
  std::cout << "payload " << m.version << " shell " << shell << " build " << build << ", " << files.size() + 1
            << " files\n";
  return 0;
}
