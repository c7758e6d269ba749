// What the XML reader and the picture readers say reaches the teacher in
// French: no English text of Qt's.
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QXmlStreamReader>

#include "echange/messages.h"
#include "echange/textes.h"
#include "outils_echange.h"

namespace dov::essais {
namespace {

// A few English words of Qt's messages that no French one holds.
bool anglais(const std::string& s) {
    // The search is case-sensitive, hence both "Expected" and "expected". "document." keeps its
    // full stop because the French messages use the word "document" too; a fragment added here
    // must not occur in any French text of the table.
    for (const char* mot : {"Expected", "expected", "Unexpected", "mismatch", "Entity", "entity expansion", "tag",
                            "document.", "Invalid", "end of file", "but got"})
        if (s.find(mot) != std::string::npos) return true;
    return false;
}

// nom becomes the suffix of the test's name, so it must be unique and hold only letters, digits or
// underscores. raison is looked for as a part of the message, not as the whole of it.
struct CasXml {
    const char* nom;
    std::string octets;
    const char* raison;
};
class MessagesXml : public ::testing::TestWithParam<CasXml> {};

TEST_P(MessagesXml, SontEnFrancaisEtNommentLeFichierEtLaLigne) {
    const echange::Importation imp = echange::importerFichier(GetParam().octets, "cours.xml");
    // These two checks stop the test before rapport[0] is read, which would be out of range on an
    // empty report.
    ASSERT_FALSE(imp.lisible);
    ASSERT_EQ(imp.rapport.size(), 1u);
    const std::string m = imp.rapport[0].enUtf8();
    EXPECT_NE(m.find(GetParam().raison), std::string::npos) << m;
    // rfind from position 0 can only match at the very start, so this tests a prefix: the sentence
    // must open with the file's name.
    EXPECT_EQ(m.rfind("Le fichier « cours.xml » n'est pas un fichier XML lisible : ", 0), 0u) << m;
    EXPECT_NE(m.find("(ligne "), std::string::npos) << m;
    EXPECT_FALSE(anglais(m)) << m;
}

// Builds a small document whose entities multiply when expanded: b is ten times a, c ten times b,
// and so on to k, ten steps after a, so &k; alone stands for 10^10 copies of a's text. The reader
// has to refuse it by its expansion limit instead of producing the text.
std::string milliardDeRires() {
    std::string s = "<?xml version=\"1.0\"?><!DOCTYPE quiz [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">";
    std::string avant = "a";
    // Each pass declares one entity made of ten references to the one before, then moves avant on
    // to it. The first pass writes b as "&a;" ten times.
    for (char c = 'b'; c <= 'k'; ++c) {
        s += "<!ENTITY " + std::string(1, c) + " \"";
        for (int i = 0; i < 10; ++i) s += "&" + avant + ";";
        s += "\">";
        avant = std::string(1, c);
    }
    return s + "]><quiz>&k;</quiz>";
}

// Each case breaks the XML in one way. Where the reader's message carries a name, as for the
// undeclared entity and the repeated attribute, the expected French keeps that name. In the last
// case the escape \x01 ends at "<", which is not a hexadecimal digit, so the string holds that
// single control byte.
INSTANTIATE_TEST_SUITE_P(
    Messages, MessagesXml,
    ::testing::Values(
        CasXml{"balises", "<quiz><question></quiz>", "une balise fermante ne correspond pas à la balise ouverte"},
        CasXml{"entites", milliardDeRires(), "une entité donne plus de caractères que la limite permise"},
        CasXml{"fin", "<quiz><question>", "le document s'arrête avant sa fin"},
        CasXml{"apres", "<quiz/><quiz/>", "il y a du contenu après la fin du document"},
        CasXml{"entiteInconnue", "<quiz>&inconnue;</quiz>", "l'entité « inconnue » n'est pas déclarée"},
        CasXml{"attribut", "<quiz a=\"1\" a=\"2\"/>", "l'attribut « a » est écrit deux fois"},
        CasXml{"caractere", std::string("<quiz>\x01</quiz>"), "un caractère qui n'est pas permis en XML est là"}),
    [](const auto& i) { return std::string(i.param.nom); });

// Every message the reader gives for these files is one of the table.
TEST(Messages, ChaqueMessageAnglaisConnuALaTraductionDeLaTable) {
    const char* const anglaisConnus[] = {"Extra content at end of document.",
                                         "Entity expands to more characters than the entity expansion limit.",
                                         "Premature end of document.",
                                         "Opening and ending tag mismatch.",
                                         "Attribute 'x' redefined.",
                                         "Entity 'y' not declared.",
                                         "Expected '>', but got 'end of file'.",
                                         "Unexpected '<'.",
                                         "Encoding KOI9 is unsupported",
                                         "Invalid XML character."};
    // "le XML est mal formé" is what an unrecognised message becomes. Getting it here would mean
    // that the table has lost its entry for this one, even though no English would show.
    for (const char* a : anglaisConnus) {
        const std::string f = echange::erreurXmlEnFrancais(QString::fromLatin1(a)).toStdString();
        EXPECT_NE(f, "le XML est mal formé") << a;
        EXPECT_FALSE(anglais(f)) << a << " -> " << f;
    }
    // A message outside the table falls back to the general sentence, so new wording in Qt costs
    // precision but does not bring English to the teacher.
    EXPECT_EQ(echange::erreurXmlEnFrancais(QStringLiteral("Some message of a later Qt.")).toStdString(),
              "le XML est mal formé");
}

TEST(Messages, LesLecteursDImagesDisentPourquoiEnFrancais) {
    // The reason comes back through the pointer beside a null image. It is cleared between calls
    // so that a text left by one case cannot satisfy the next. The inputs differ by their first
    // bytes: a GIF signature with no picture behind it, no known signature, and the "BM" of a
    // bitmap.
    QString raison;
    EXPECT_TRUE(echange::decoderImage("GIF89a pas une image", &raison).isNull());
    EXPECT_EQ(raison.toStdString(), "les données de l'image sont abîmées");
    raison.clear();
    EXPECT_TRUE(echange::decoderImage("rien de connu", &raison).isNull());
    EXPECT_EQ(raison.toStdString(), "ce n'est pas une image d'un format connu");
    raison.clear();
    EXPECT_TRUE(echange::decoderImage("BM abîmé", &raison).isNull());
    EXPECT_EQ(raison.toStdString(), "ce n'est pas un bitmap lisible");
}

// A PNG whose text chunk has a wrong checksum: libpng reads it and, left to
// itself, warns "libpng warning: tEXt: CRC error" through Qt's picture
// category, on the error output.
std::vector<std::string>& messagesQt() {
    // Qt takes a plain function pointer as its message handler, so the lambdas below cannot
    // capture a local vector; they reach the shared list through this function.
    static std::vector<std::string> m;
    return m;
}

TEST(Messages, LesAvertissementsAnglaisDeLibpngNeSortentPas) {
    static const unsigned char png[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
        0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53, 0xde, 0x00, 0x00, 0x00, 0x0b, 0x74,
        0x45, 0x58, 0x74, 0x43, 0x6f, 0x6d, 0x6d, 0x65, 0x6e, 0x74, 0x00, 0x61, 0x62, 0x63, 0x4e, 0xef, 0x5b, 0x1f, 0x00,
        0x00, 0x00, 0x0c, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00,
        0xc9, 0xfe, 0x92, 0xef, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    // The length is given explicitly because the data holds zero bytes, at which a construction
    // from a C string would stop.
    const std::string octets(reinterpret_cast<const char*>(png), sizeof png);
    messagesQt().clear();
    // The handler is global to the process. The previous one is kept and put back straight after
    // the decoding, before any ASSERT can leave the test early with this one still installed.
    const QtMessageHandler avant = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& m) { messagesQt().push_back(m.toStdString()); });
    const QImage image = echange::decoderImage(octets);
    qInstallMessageHandler(avant);
    ASSERT_FALSE(image.isNull());
    // The picture must still decode to its red pixel: silencing the warning must not be obtained
    // by refusing the file.
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(messagesQt(), std::vector<std::string>{});
    // The capture works: another message of the program does come through.
    const QtMessageHandler avant2 = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& m) { messagesQt().push_back(m.toStdString()); });
    // Without this witness, an empty list could simply mean that the handler was not called. The
    // list is not cleared in between, so it must hold exactly this one message.
    qWarning("témoin");
    qInstallMessageHandler(avant2);
    EXPECT_EQ(messagesQt(), std::vector<std::string>{"témoin"});
}

TEST_F(CatalogueEchange, UneImageIlliseDitPourquoiEnFrancaisEtLeNomDuFichier) {
    // Only danger.bmp is written, with unreadable content, and PLAN.BMP is left out, so one export
    // gives both reasons: a file that cannot be decoded and a file that is absent.
    ecrireOctets("danger.bmp", "BM pas une image");
    const echange::Exportation e = echange::exporterMoodle({petitQuestionnaire()}, lecteurDuDossier());
    // At least two, not exactly two: the export may add other notices after these, which follow
    // the order of the questions.
    ASSERT_GE(e.avis.size(), 2u);
    EXPECT_NE(e.avis[0].enUtf8().find("son image « danger.bmp » ne peut pas être lue (ce n'est pas un bitmap lisible)"),
              std::string::npos)
        << e.avis[0].enUtf8();
    EXPECT_NE(e.avis[1].enUtf8().find("son image « PLAN.BMP » ne peut pas être lue (elle n'est pas dans le dossier)"),
              std::string::npos)
        << e.avis[1].enUtf8();
}

}  // namespace
}  // namespace dov::essais
