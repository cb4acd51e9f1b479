// Every include of the engine's sources keeps to the layers the build declares: a file may
// include headers of its own layer and of the layers its layer uses, directly or through
// others. The build writes the declarations to <build>/layers.txt.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Layers {
  std::map<std::string, std::vector<std::string>> uses;  // layer -> layers it uses
  std::map<std::string, std::string> layer_of;           // file -> its layer
};

Layers ReadLayers() {
  Layers layers;
  std::ifstream in(std::string(QELTA_BINARY_DIR) + "/layers.txt");
  std::string line;
  while (std::getline(in, line)) {
    const size_t colon = line.find(':'), bar = line.find('|');
    if (colon == std::string::npos || bar == std::string::npos) continue;
    const std::string name = line.substr(0, colon);
    std::istringstream used(line.substr(colon + 1, bar - colon - 1)), files(line.substr(bar + 1));
    std::string word;
    auto& list = layers.uses[name];
    while (used >> word) list.push_back(word);
    while (files >> word) layers.layer_of[word] = name;
  }
  return layers;
}

// The layers a layer may reach: itself and everything it uses, transitively.
std::set<std::string> Reachable(const Layers& layers, const std::string& from) {
  std::set<std::string> seen{from};
  std::vector<std::string> todo{from};
  while (!todo.empty()) {
    const std::string at = todo.back();
    todo.pop_back();
    const auto it = layers.uses.find(at);
    if (it == layers.uses.end()) continue;
    for (const std::string& next : it->second) {
      if (seen.insert(next).second) todo.push_back(next);
    }
  }
  return seen;
}

std::vector<std::string> Includes(const std::string& path) {
  std::ifstream in(std::string(QELTA_SOURCE_DIR) + "/" + path);
  static const std::regex kInclude(R"re(^\s*#\s*include\s*"([^"]+)")re");
  std::vector<std::string> out;
  std::string line;
  std::smatch m;
  while (std::getline(in, line)) {
    if (std::regex_search(line, m, kInclude)) out.push_back(m[1]);
  }
  return out;
}

TEST(Layers, EveryIncludeStaysInsideTheDeclaredLayers) {
  const Layers layers = ReadLayers();
  ASSERT_FALSE(layers.layer_of.empty()) << "the build wrote no layers.txt";
  std::vector<std::string> wrong;
  for (const auto& [file, layer] : layers.layer_of) {
    const std::set<std::string> allowed = Reachable(layers, layer);
    for (const std::string& header : Includes(file)) {
      const auto target = layers.layer_of.find(header);
      if (target == layers.layer_of.end()) continue;  // not an engine header
      if (!allowed.count(target->second)) {
        wrong.push_back(file + " (" + layer + ") includes " + header + " (" + target->second + ")");
      }
    }
  }
  std::string text;
  for (const std::string& w : wrong) text += "\n  " + w;
  EXPECT_TRUE(wrong.empty()) << "includes that reach a layer not declared as used:" << text;
}

TEST(Layers, TheLayersFormNoCircle) {
  const Layers layers = ReadLayers();
  for (const auto& [name, used] : layers.uses) {
    for (const std::string& next : used) {
      EXPECT_FALSE(Reachable(layers, next).count(name)) << name << " uses " << next << ", which uses " << name;
    }
  }
}

}  // namespace
