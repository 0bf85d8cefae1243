#pragma once

#include "core/base/FileSystem.h"
#include "gui/vcl/Bevel.h"
#include "gui/vcl/Button.h"
#include "gui/vcl/FileDialogs.h"
#include "gui/vcl/Form.h"
#include "gui/vcl/Gauge.h"
#include "gui/vcl/GroupBox.h"
#include "gui/vcl/Memo.h"
#include "gui/vcl/StringGrid.h"

namespace vindrel {

// Vindrel's one window: the list in Lista with Gauge2, the template in SkriptMall, the script
// in Skript with Gauge1, the four file dialogs, and the five click handlers that wire them to
// the operations on the file access it is given. The window's settings and controls are its
// definition, built once here.
class TForm1 : public TForm {
 public:
  TGroupBox GroupBox1;
  TBevel Bevel2;
  TGauge Gauge2;
  TStringGrid Lista;
  TButton Button2;
  TGroupBox GroupBox2;
  TMemo SkriptMall;
  TButton Button3;
  TButton Button5;
  TGroupBox GroupBox3;
  TBevel Bevel1;
  TGauge Gauge1;
  TMemo Skript;
  TButton Button4;
  TButton Button6;
  TOpenDialog OpenDialog1;
  TOpenDialog OpenDialog2;
  TSaveDialog SaveDialog1;
  TSaveDialog SaveDialog2;

  explicit TForm1(IFileSystem& files = SystemFileSystem());

  void Button2Click(TControl* Sender);  // "Öppna listfil"
  void Button3Click(TControl* Sender);  // "Öppna skriptmall"
  void Button4Click(TControl* Sender);  // "Generera skript"
  void Button5Click(TControl* Sender);  // "Spara skriptmall"
  void Button6Click(TControl* Sender);  // "Spara skript"

 private:
  IFileSystem& files_;
};

extern TForm1* Form1;

}  // namespace vindrel
