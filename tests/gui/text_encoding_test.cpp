// How the window decides between UTF-8 and Windows-1252 for showing bytes, and which typed
// characters each can hold.
#include <QTest>

#include "gui/qt/TextEncoding.h"

using namespace vindrel;

namespace {

// Every byte from 1 to 255.
std::string EveryByte() {
  std::string all;
  for (int b = 1; b < 256; ++b) all += char(b);
  return all;
}

}  // namespace

// Checks the validity test, both directions of the Windows-1252 conversion, the choice of encoding
// for display and the search for characters an encoding lacks. A slot with a _data twin runs once
// for each row the twin adds.
class TextEncodingTest : public QObject {
  Q_OBJECT

 private slots:
  void validUtf8_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("ascii") << QByteArray("echo [00]\r\n") << true;
    QTest::newRow("two bytes") << QByteArray("\xc3\xa5") << true;
    QTest::newRow("three bytes") << QByteArray("\xe2\x82\xac") << true;
    QTest::newRow("four bytes") << QByteArray("\xf0\x9f\x98\x80") << true;
    QTest::newRow("latin-1 a-ring") << QByteArray("\xe5") << false;
    QTest::newRow("cut short") << QByteArray("\xc3") << false;
    QTest::newRow("lone continuation") << QByteArray("\x80") << false;
    // Decoded without a check for length, c0 af would give 0x2f, the slash that has a one-byte
    // form; the three bytes of the next row give the same value.
    QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << false;
    QTest::newRow("overlong three") << QByteArray("\xe0\x80\xaf") << false;
    // The payload bits give 0xD800, the first surrogate, which UTF-8 may not encode.
    QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << false;
    // This would decode to 0x110000, one past the last code point; the lead byte f4 is valid by
    // itself, so the second byte must be checked with it.
    QTest::newRow("above U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << false;
    QTest::newRow("five-byte lead") << QByteArray("\xf8\x88\x80\x80\x80") << false;
    // 0x28 lacks the top bits 10 of a continuation byte, although the lead byte and the third byte
    // are in order.
    QTest::newRow("bad second byte") << QByteArray("\xe2\x28\xa1") << false;
    // Long ASCII runs are read a word at a time: what follows them is still looked at.
    QTest::newRow("ascii words then latin-1") << QByteArray(17, 'a') + "\xe5" << false;
    // Sixteen letters fill two eight-byte words exactly, so the lone lead byte is all that is left
    // after them.
    QTest::newRow("ascii words then cut short") << QByteArray(16, 'a') + "\xc3" << false;
    // The lead byte has index 7, the last of the first eight-byte word, and its continuation has
    // index 8, the first of the next.
    QTest::newRow("character across a word's end")
        << QByteArray(7, 'a') + "\xc3\xa5" + QByteArray(9, 'b') << true;
    // The bad byte has index 11 of 16, in the middle of the second word. The literal is split
    // because the d would otherwise be read as part of the hex escape.
    QTest::newRow("latin-1 inside the last word")
        << QByteArray(8, 'a') + "abc\xe5" + "defg" << false;
    // Index 31 is the last byte of a 32-byte run; the 40 letters after it leave another full run
    // to read.
    QTest::newRow("latin-1 ending a run of four words")
        << QByteArray(31, 'a') + "\xe5" + QByteArray(40, 'b') << false;
    // Here the character's two bytes have the indexes 31 and 32, one on each side of the boundary.
    QTest::newRow("character across a run of four words' end")
        << QByteArray(31, 'a') + "\xc3\xa5" + QByteArray(40, 'b') << true;
    QTest::newRow("runs of four words then cut short") << QByteArray(64, 'a') + "\xc3" << false;
  }

  void validUtf8() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QCOMPARE(IsValidUtf8(std::string_view(bytes.constData(), bytes.size())), valid);
  }

  void windows1252() {
    QCOMPARE(FromCp1252("\x80\x8a\x9f\xe5\xe4\xf6\xc5\xc4\xd6 a"),
             QString::fromUtf8("€ŠŸåäöÅÄÖ a"));
    QCOMPARE(FromCp1252("\x81\x8d\x8f\x90\x9d").size(), 5);  // undefined bytes keep a place
    // Every byte gives exactly one character.
    QCOMPARE(FromCp1252(EveryByte()).size(), qsizetype(255));
  }

  void windows1252RoundTripsThroughUtf8() {
    const std::string all = EveryByte();
    const std::string utf8 = Cp1252ToUtf8(all);
    QVERIFY(IsValidUtf8(utf8));
    QCOMPARE(QString::fromStdString(utf8), FromCp1252(all));
    QCOMPARE(QByteArray::fromStdString(Utf8ToCp1252(utf8)), QByteArray::fromStdString(all));
  }

  void utf8ToWindows1252_data() {
    QTest::addColumn<QByteArray>("utf8");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ascii") << QByteArray("abc") << QByteArray("abc");
    QTest::newRow("latin-1 letters")
        << QByteArray("\xc3\xa5\xc3\xa4\xc3\xb6") << QByteArray("\xe5\xe4\xf6");
    QTest::newRow("euro and dash")
        << QByteArray("\xe2\x82\xac\xe2\x80\x93") << QByteArray("\x80\x96");
    // One question mark replaces each character, not each byte: three bytes for the arrow and four
    // for the emoji become two.
    QTest::newRow("not in the code page")
        << QByteArray("\xe2\x86\x92\xf0\x9f\x98\x80") << QByteArray("??");
    // e2 82 begins a three-byte character that the b cuts short, and the bytes come through
    // unchanged. The literals are split so that the b does not join the hex escape.
    QTest::newRow("broken sequence") << QByteArray(
                                            "a\xe2\x82"
                                            "b")
                                     << QByteArray(
                                            "a\xe2\x82"
                                            "b");
  }

  void utf8ToWindows1252() {
    QFETCH(QByteArray, utf8);
    QFETCH(QByteArray, bytes);
    QCOMPARE(QByteArray::fromStdString(Utf8ToCp1252(utf8.toStdString())), bytes);
  }

  void displayChoosesByValidity() {
    QCOMPARE(DisplayText("\xc3\xa5"), QString::fromUtf8("å"));
    QCOMPARE(DisplayText("\xe5"), QString::fromUtf8("å"));
    // Read as Windows-1252, c3 is Ã, a5 is ¥ and e5 is å, so the pair that was one character above
    // becomes two.
    QCOMPARE(DisplayText("\xc3\xa5\xe5"), QString::fromUtf8("Ã¥å"));  // one bad byte: all 1252
  }

  // What an editor must refuse: in Windows-1252 the first character without a byte there, in
  // UTF-8 only half a surrogate pair.
  void firstCharacterLacking_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("windows1252");
    QTest::addColumn<int>("lacking");  // -1: none
    const QString all1252 = FromCp1252(EveryByte());
    QTest::newRow("every 1252 character") << all1252 << true << -1;
    // The first three characters have bytes in Windows-1252, so the arrow is reported; the ł after
    // it is lacking too but comes second.
    QTest::newRow("arrow after letters") << QString::fromUtf8("åä€→ł") << true << 0x2192;
    QTest::newRow("l with stroke") << QString::fromUtf8("ł") << true << 0x142;
    // The emoji takes two UTF-16 units, and the answer must be the whole code point, not its first
    // half 0xD83D.
    QTest::newRow("outside the BMP") << QString::fromUtf8("a😀") << true << 0x1F600;
    QTest::newRow("UTF-8 holds all") << QString::fromUtf8("→ł😀") << false << -1;
    QTest::newRow("half a pair") << (QString("a") + QChar(0xD83D)) << false << 0xD83D;
  }

  void firstCharacterLacking() {
    QFETCH(QString, text);
    QFETCH(bool, windows1252);
    QFETCH(int, lacking);
    const std::optional<char32_t> found = FirstCharacterLacking(
        text, windows1252 ? TShownEncoding::kWindows1252 : TShownEncoding::kUtf8);
    // Code points are not negative, so -1 can stand for an empty optional.
    QCOMPARE(found ? int(*found) : -1, lacking);
  }
};

QTEST_MAIN(TextEncodingTest)
#include "text_encoding_test.moc"
