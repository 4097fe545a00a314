#include "FieldText.h"

#include <QLocale>
#include <QTest>

class FieldTextTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void toolTipShowsHexAndBinary_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("toolTip");
        QTest::newRow("initial 255") << "255"
                                     << "255 = 0xFF = binary 1111 1111";
        QTest::newRow("zero") << "0"
                              << "0 = 0x00 = binary 0000 0000";
        QTest::newRow("85, alternate bits") << "85"
                                            << "85 = 0x55 = binary 0101 0101";
        QTest::newRow("blanks around") << " 9 "
                                       << "9 = 0x09 = binary 0000 1001";
        QTest::newRow("above a byte") << "999"
                                      << "999 = 0x03E7 = binary 0000 0011 1110 0111\n"
                                         "The register takes the low 8 bits: 0xE7 = binary "
                                         "1110 0111";
        QTest::newRow("negative, two's complement")
            << "-1"
            << "-1 = 0xFFFF = binary 1111 1111 1111 1111\n"
               "The register takes the low 8 bits: 0xFF = binary 1111 1111";
        QTest::newRow("empty") << ""
                               << "Not a whole number: nothing to show";
        QTest::newRow("letters") << "abc"
                                 << "Not a whole number: nothing to show";
    }
    void toolTipShowsHexAndBinary()
    {
        QFETCH(QString, text);
        QFETCH(QString, toolTip);
        QCOMPARE(FieldToolTip(text), toolTip);
    }

    void statusToolTipNamesTheBits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("bitLines");
        // 127, the idle port's status: every input line high but Busy, which the port inverts.
        QTest::newRow("127") << "127"
                             << QStringList{"bit 7 Busy, inverted by the port: 0", "bit 6 Ack: 1",
                                            "bit 5 Paper out: 1", "bit 4 Select: 1",
                                            "bit 3 Error: 1"};
        QTest::newRow("136, Busy and Error")
            << "136"
            << QStringList{"bit 7 Busy, inverted by the port: 1", "bit 6 Ack: 0",
                           "bit 5 Paper out: 0", "bit 4 Select: 0", "bit 3 Error: 1"};
        QTest::newRow("no value: names only")
            << "x"
            << QStringList{"bit 7 Busy, inverted by the port", "bit 6 Ack", "bit 5 Paper out",
                           "bit 4 Select", "bit 3 Error"};
    }
    void statusToolTipNamesTheBits()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, bitLines);
        const QStringList lines = StatusFieldToolTip(text).split('\n');
        QCOMPARE(lines.first(), FieldToolTip(text));
        QCOMPARE(lines.mid(1), bitLines);
    }

    void shownCaption_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("doubled ampersand") << "&&h378"
                                           << "&h378";
        QTest::newRow("no ampersand") << "OK"
                                      << "OK";
    }
    void shownCaption()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QCOMPARE(ShownCaption(stored), shown);
    }

    void conversionMessageSaysWhereWhatAndWhatIsAccepted()
    {
        const QString message = ConversionFailureMessage("&h37a", "1.5");
        QVERIFY2(message.contains("register &h37a"), qPrintable(message));
        QVERIFY2(message.contains("\"1.5\""), qPrintable(message));
        QVERIFY2(message.contains("from -32768 to 32767"), qPrintable(message));
        QVERIFY2(message.contains("3 characters"), qPrintable(message));
    }
};

QTEST_APPLESS_MAIN(FieldTextTest)
#include "FieldTextTest.moc"
