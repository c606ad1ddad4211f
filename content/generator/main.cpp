// quaro-content: makes the game's generated content (sounds, textures, sprites, meshes and the
// templates declared in C++) into one folder that the game adds as a resource root.
//
//   quaro-content OUTPUT_FOLDER [--authored FOLDER]... [--font FILE]... [--text-table FILE]
//
// With --text-table, every text of every language column must be drawable with the fonts given.
//
// Resource paths the templates name must be generated in the same run or exist under an
// authored folder. The files written are listed in OUTPUT_FOLDER.files; the next run removes
// those it no longer writes.
#include <cstdio>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "content/generator/Output.h"
#include "content/generator/Sounds.h"
#include "content/generator/TableTexts.h"
#include "content/generator/Template.h"
#include "content/generator/TextPaint.h"

int main(int argc, char** argv) {
  std::string root;
  std::vector<std::string> authored, fonts;
  std::string textTable;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--authored" && i + 1 < argc) {
      authored.push_back(argv[++i]);
    } else if (a == "--font" && i + 1 < argc) {
      fonts.push_back(argv[++i]);
    } else if (a == "--text-table" && i + 1 < argc) {
      textTable = argv[++i];
    } else if (root.empty() && !a.empty() && a[0] != '-') {
      root = a;
    } else {
      root.clear();
      break;
    }
  }
  if (root.empty()) {
    std::fprintf(stderr, "usage: quaro-content OUTPUT_FOLDER [--authored FOLDER]... [--font FILE]... [--text-table FILE]\n");
    return 2;
  }
  content::SetFontFiles(fonts);

  content::Output out(root);
  if (!content::MakeSounds(out)) out.Error("the sounds could not be written");
  // A step or template that throws (a JSON value of the wrong kind, say) is reported by name and
  // the others still run, so one run lists every problem.
  for (const content::RegisteredStep& step : content::RegisteredSteps()) {
    content::TakeResourcePaths();
    try {
      step.run(out);
    } catch (const std::exception& e) {
      out.Error("step " + step.name + " (" + step.sourceFile + "): " + e.what());
    }
  }
  for (const content::RegisteredTemplate& t : content::RegisteredTemplates()) {
    content::TakeResourcePaths();
    try {
      out.Template(t.path, t.make());
    } catch (const std::exception& e) {
      out.Error(t.path + " (" + t.sourceFile + "): " + e.what());
    }
  }
  for (std::string& p : content::TakeTextProblems()) out.Error(std::move(p));
  if (!textTable.empty()) {
    std::ifstream in(textTable);
    std::stringstream text;
    text << in.rdbuf();
    if (!in.is_open()) out.Error("cannot read the text table " + textTable);
    else
      for (std::string& p : content::CheckTableTexts(text.str(), fonts)) out.Error(std::move(p));
  }
  out.CheckResources(authored);

  if (!out.errors().empty()) {
    for (const std::string& e : out.errors()) std::fprintf(stderr, "quaro-content: %s\n", e.c_str());
    return 1;
  }
  out.FinishManifest(root + ".files");
  std::printf("quaro-content: %zu files, %zu changed\n", out.filesWritten(), out.filesChanged());
  return 0;
}
