/*
 * Tests IniFile, which turns text into sections of keys, looks values up as std::optional, edits
 * them with setValue and writes them back with text() or save(). The read rows cover a UTF-8 byte
 * order mark, CRLF endings, blanks around names, comment lines and case-blind names. The write
 * rows show that an edit keeps the other lines, comments and order, that a new key goes to the end
 * of its own section, and that a new section is added after a blank line. The file tests check the
 * exact bytes saved and what load() and exists() give for a missing file.
 */
#include "inifile.h"
#include "programini.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The program's .ini file must stay plain UTF-8 that a person can read and edit.
class IniFileTest : public QObject
{
    Q_OBJECT
private slots:
    void read_data();
    void read();
    void write_data();
    void write();
    void savedFileIsReadableText();
    void missingFile();
};

void IniFileTest::read_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected"); // "<none>" when absent
    const QByteArray plain = "[功能模块]\n当前颜色=Black\n最近使用=个人项目|成绩查询|\n";
    QTest::newRow("plain") << plain << "功能模块"
                           << "当前颜色"
                           << "Black";
    QTest::newRow("second key") << plain << "功能模块"
                                << "最近使用"
                                << "个人项目|成绩查询|";
    // UTF-8 byte order mark and CRLF line ends: both must be stripped, so the value comes out as
    // plain "Silver" with no trailing carriage return.
    QTest::newRow("bom and crlf") << QByteArray("\xEF\xBB\xBF[功能模块]\r\n当前颜色=Silver\r\n")
                                  << "功能模块"
                                  << "当前颜色"
                                  << "Silver";
    QTest::newRow("blanks around the sign")
        << QByteArray("  [ 功能模块 ]  \n 当前颜色 =  Caramel \n") << "功能模块"
        << "当前颜色"
        << "Caramel";
    // Lines starting with ';' or '#' are skipped, so the commented-out value "Old" never shadows
    // the real key below it.
    QTest::newRow("comment lines skipped")
        << QByteArray("; 皮肤\n[功能模块]\n# 当前颜色=Old\n当前颜色=New\n") << "功能模块"
        << "当前颜色"
        << "New";
    // A key is found only under its own section: the same key under [其他] does not count, even
    // though [功能模块] exists.
    QTest::newRow("key of another section")
        << QByteArray("[其他]\n当前颜色=Other\n[功能模块]\n") << "功能模块"
        << "当前颜色"
        << "<none>";
    // Section and key names both match regardless of case; the value keeps its own case.
    QTest::newRow("names compared without case") << QByteArray("[Main]\nSkin=Lilian\n") << "main"
                                                 << "SKIN"
                                                 << "Lilian";
    QTest::newRow("empty value") << QByteArray("[功能模块]\n最近使用=\n") << "功能模块"
                                 << "最近使用"
                                 << "";
    // Only the first '=' splits the line; the rest, including further '=' signs, is the value.
    QTest::newRow("value with equals sign") << QByteArray("[a]\nk=x=y\n") << "a"
                                            << "k"
                                            << "x=y";
    QTest::newRow("line without sign") << QByteArray("[a]\nk\n") << "a"
                                       << "k"
                                       << "<none>";
}

void IniFileTest::read()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    const auto value = kvl::IniFile::parse(QString::fromUtf8(file)).value(section, key);
    QCOMPARE(value.value_or("<none>"), expected);
}

void IniFileTest::write_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("after");
    QTest::newRow("new file") << ""
                              << "功能模块"
                              << "当前颜色"
                              << "Blue"
                              << "[功能模块]\n当前颜色=Blue\n";
    QTest::newRow("replace keeps comments") << "; mine\n[功能模块]\n当前颜色=Blue\n最近使用=a|\n"
                                            << "功能模块"
                                            << "当前颜色"
                                            << "Black"
                                            << "; mine\n[功能模块]\n当前颜色=Black\n最近使用=a|\n";
    // The new key goes straight after the section's last key, before the blank line that separates
    // it from [其他].
    QTest::newRow("new key inside its section")
        << "[功能模块]\n当前颜色=Blue\n\n[其他]\nx=1\n"
        << "功能模块"
        << "最近使用"
        << "a|b|"
        << "[功能模块]\n当前颜色=Blue\n最近使用=a|b|\n\n[其他]\nx=1\n";
    QTest::newRow("new section at the end") << "[其他]\nx=1\n"
                                            << "功能模块"
                                            << "当前颜色"
                                            << "Silver"
                                            << "[其他]\nx=1\n\n[功能模块]\n当前颜色=Silver\n";
    // A line break in a value would begin a new line in the file, so it is written as a single
    // blank: "x\ny" becomes "x y".
    QTest::newRow("line breaks in a value") << ""
                                            << "a"
                                            << "k"
                                            << "x\ny"
                                            << "[a]\nk=x y\n";
}

void IniFileTest::write()
{
    QFETCH(QString, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, after);
    kvl::IniFile ini = kvl::IniFile::parse(before);
    ini.setValue(section, key, value);
    QCOMPARE(ini.text(), after);
    // Reading back must give the value after simplified(), which for "x\ny" gives "x y" and leaves
    // the other rows' values unchanged.
    QCOMPARE(kvl::IniFile::parse(ini.text()).value(section, key),
             std::optional<QString>(value.simplified()));
}

void IniFileTest::savedFileIsReadableText()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("kvlhost.ini");
    // Loading a file that does not exist yet gives an empty IniFile that setValue can fill and
    // save creates.
    kvl::IniFile ini = kvl::IniFile::load(path);
    ini.setValue(kvl::programini::Section, kvl::programini::SkinKey, "Black");
    ini.setValue(kvl::programini::Section, kvl::programini::RecentKey, "个人项目报名|成绩查询|");
    QVERIFY(ini.save(path));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Exact bytes: no byte order mark, LF line ends, and the names come out as readable UTF-8.
    QCOMPARE(bytes, QByteArray("[功能模块]\n当前颜色=Black\n最近使用=个人项目报名|成绩查询|\n"));
    // No '%' in the file means nothing was percent-escaped, so a person can still read and edit
    // every name.
    QVERIFY(!bytes.contains('%'));
    const kvl::IniFile back = kvl::IniFile::load(path);
    QVERIFY(back.exists());
    QCOMPARE(back.value(kvl::programini::Section, kvl::programini::SkinKey, "Blue"),
             QStringLiteral("Black"));
}

void IniFileTest::missingFile()
{
    QTemporaryDir dir;
    const kvl::IniFile ini = kvl::IniFile::load(dir.filePath("none.ini"));
    QVERIFY(!ini.exists());
    QCOMPARE(ini.value("功能模块", "当前颜色", "Blue"), QStringLiteral("Blue"));
    // A default IniFile still fails to save when the folder does not exist: save does not create
    // missing folders.
    QVERIFY(!kvl::IniFile().save(dir.filePath("no/such/folder/x.ini")));
}

QTEST_GUILESS_MAIN(IniFileTest)
#include "tst_inifile.moc"
