/*
 * Builds the window entirely in code and hands its clicks to the core operations. The constructor
 * places the controls by fixed coordinates, sets their looks and hooks the buttons to the
 * handlers. A handler keeps no data itself: it passes on the contents of the controls (a table,
 * lines, a gauge's model), so the controls are what one click leaves for the next. The list and
 * the template are read when the script is generated, and the script's lines when it is saved.
 */
#include "gui/app/Unit1.h"

#include "core/lists/ListLoader.h"
#include "core/texts/ScriptGenerator.h"
#include "core/texts/TemplateFiles.h"

namespace vindrel {

// Null until main passes it to CreateForm.
TForm1* Form1 = nullptr;

namespace {
constexpr const char* kFontName = "MS Sans Serif";
constexpr int kFontHeight = -11;
}  // namespace

// Members are built in the order the header declares them, not the order written here, so a group
// box must be declared before the controls that take its address as parent. files is kept as a
// reference and has to outlive the window.
TForm1::TForm1(IFileSystem& files)
    : TForm("Form1"),
      GroupBox1(this, "GroupBox1"),
      Bevel2(&GroupBox1, "Bevel2"),
      Gauge2(&GroupBox1, "Gauge2"),
      Lista(&GroupBox1, "Lista"),
      Button2(&GroupBox1, "Button2"),
      GroupBox2(this, "GroupBox2"),
      SkriptMall(&GroupBox2, "SkriptMall"),
      Button3(&GroupBox2, "Button3"),
      Button5(&GroupBox2, "Button5"),
      GroupBox3(this, "GroupBox3"),
      Bevel1(&GroupBox3, "Bevel1"),
      Gauge1(&GroupBox3, "Gauge1"),
      Skript(&GroupBox3, "Skript"),
      Button4(&GroupBox3, "Button4"),
      Button6(&GroupBox3, "Button6"),
      OpenDialog1("OpenDialog1"),
      OpenDialog2("OpenDialog2"),
      SaveDialog1("SaveDialog1"),
      SaveDialog2("SaveDialog2"),
      files_(files) {
  SetCaption("Vindrel");
  SetFixedFrame(true);
  SetClientSize(593, 369);
  SetBorderIcons(biSystemMenu | biMinimize);
  SetColor(TColor::clBtnFace);
  SetFont(kFontName, kFontHeight);

  // The boxes fill the client area with an 8 pixel margin: this one ends at 8 + 353 = 361 of 369
  // down, as GroupBox3 does at 128 + 233, and the right-hand boxes end at 280 + 305 = 585 of 593
  // across.
  GroupBox1.SetBounds(8, 8, 265, 353);
  GroupBox1.SetCaption("Lista");
  GroupBox1.SetTabOrder(0);
  // The bevel frames the gauge by one pixel on each side: it spans 104 to 257, the gauge 105 to
  // 256. Bevel1 and Gauge1 keep the same relation, so move or size them together.
  Bevel2.SetBounds(104, 16, 153, 21);
  Gauge2.SetBounds(105, 17, 151, 19);
  Lista.SetBounds(8, 40, 249, 305);
  Lista.SetDefaultColWidth(64);
  Lista.SetDefaultRowHeight(16);
  Lista.SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine |
                   goDrawFocusSelected | goColSizing | goRowSelect | goThumbTracking);
  Lista.SetTabOrder(1);
  Button2.SetBounds(8, 16, 89, 21);
  Button2.SetCaption("Öppna listfil");
  Button2.SetHint("Öppna en semikolonseparerad fil från t.ex. Excel");
  Button2.SetTabOrder(0);
  // Capturing this is enough, as the button is a member of the form.
  Button2.OnClick = [this](TControl* sender) { Button2Click(sender); };

  GroupBox2.SetBounds(280, 8, 305, 113);
  GroupBox2.SetCaption("Skriptmall");
  GroupBox2.SetTabOrder(1);
  SkriptMall.SetBounds(8, 40, 289, 65);
  SkriptMall.SetFont(kFontName, kFontHeight);
  SkriptMall.SetTabOrder(2);
  Button3.SetBounds(8, 16, 89, 21);
  Button3.SetCaption("Öppna skriptmall");
  Button3.SetTabOrder(0);
  Button3.OnClick = [this](TControl* sender) { Button3Click(sender); };
  Button5.SetBounds(208, 16, 89, 21);
  Button5.SetCaption("Spara skriptmall");
  Button5.SetTabOrder(1);
  Button5.OnClick = [this](TControl* sender) { Button5Click(sender); };

  GroupBox3.SetBounds(280, 128, 305, 233);
  GroupBox3.SetCaption("Skript");
  GroupBox3.SetTabOrder(2);
  Bevel1.SetBounds(104, 16, 97, 21);
  Gauge1.SetBounds(105, 17, 95, 19);
  Skript.SetBounds(8, 40, 289, 185);
  Skript.SetFont(kFontName, kFontHeight);
  Skript.SetTabOrder(2);
  Button4.SetBounds(8, 16, 89, 21);
  Button4.SetCaption("Generera skript");
  Button4.SetTabOrder(0);
  Button4.OnClick = [this](TControl* sender) { Button4Click(sender); };
  Button6.SetBounds(208, 16, 89, 21);
  Button6.SetCaption("Spara skript");
  Button6.SetTabOrder(1);
  Button6.OnClick = [this](TControl* sender) { Button6Click(sender); };

  OpenDialog1.SetTitle("Öppna listfil");
  OpenDialog1.SetFilter("Semikolonavgränsad fil (*.skv)|*.skv");
  OpenDialog1.SetDefaultExt("*.skv");
  OpenDialog1.SetOptions(ofHideReadOnly | ofEnableSizing);
  OpenDialog2.SetTitle("Öppna skriptmall");
  OpenDialog2.SetFilter("Skriptmall (*.skt)|*.skt");
  OpenDialog2.SetDefaultExt("*.skt");
  OpenDialog2.SetOptions(ofHideReadOnly | ofEnableSizing);
  SaveDialog1.SetTitle("Spara skriptmall");
  SaveDialog1.SetFilter("Skriptmall (*.skt)|*.skt");
  SaveDialog1.SetDefaultExt("*.skt");
  SaveDialog1.SetFileName("Skript.skt");
  SaveDialog1.SetOptions(ofOverwritePrompt | ofHideReadOnly | ofEnableSizing);
  SaveDialog2.SetTitle("Spara skript");
  SaveDialog2.SetFilter("Skript (*.bat)|*.bat");
  SaveDialog2.SetDefaultExt("*.bat");
  SaveDialog2.SetOptions(ofOverwritePrompt | ofHideReadOnly | ofEnableSizing);
}

void TForm1::Button2Click(TControl*) {
  LoadListFile(OpenDialog1, Lista.Table(), Gauge2.Model(), files_);
}

void TForm1::Button3Click(TControl*) {
  OpenTemplateFile(OpenDialog2, SkriptMall.Lines(), files_);
}

void TForm1::Button4Click(TControl*) {
  // Works on what the controls hold now, edits to the template included; no file access is needed.
  GenerateScript(SkriptMall.Lines(), Skript.Lines(), Lista.Table(), Gauge1.Model());
}

void TForm1::Button5Click(TControl*) {
  SaveLinesFile(SaveDialog1, SkriptMall.Lines(), files_);
}

void TForm1::Button6Click(TControl*) {
  SaveLinesFile(SaveDialog2, Skript.Lines(), files_);
}

}  // namespace vindrel
