// Writes the program's icon (MAINICON) as a PNG file, for the desktop's icon theme.
//   vindrel_export_icon OUTPUT.png
#include <QImage>
#include <cstdio>

#include "gui/app/MainIcon.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: vindrel_export_icon OUTPUT.png\n", stderr);
    return 2;
  }
  const QImage icon(vindrel::MAINICON);
  if (icon.isNull() || !icon.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "vindrel_export_icon: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
