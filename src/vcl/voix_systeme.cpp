// The system's speech engine: Qt's text-to-speech where the build has it
// (speech-dispatcher and its voices on Linux); none elsewhere, where the keys
// say that no voice is there.
#include "vcl/voix.h"

#ifdef DOV_VOIX_QT
#include <QLocale>
#include <QTextToSpeech>
#include <QVoice>

#include "vcl/passerelle.h"
#endif

namespace vcl::voix {

#ifdef DOV_VOIX_QT

namespace {

class MoteurQt : public Moteur {
public:
    MoteurQt() {
        // speech-dispatcher where it is there, which reads French with the
        // offline voices (espeak-ng); otherwise Qt's first engine.
        const QStringList moteurs = QTextToSpeech::availableEngines();
        parole_ = std::make_unique<QTextToSpeech>(
            moteurs.contains(QStringLiteral("speechd")) ? QStringLiteral("speechd") : QString());
        for (const QLocale& l : parole_->availableLocales()) {
            if (l.language() == QLocale::French) {
                parole_->setLocale(l);
                break;
            }
        }
        QObject::connect(parole_.get(), &QTextToSpeech::stateChanged, [this](QTextToSpeech::State e) {
            if (e == QTextToSpeech::Speaking) parle_ = true;
            if (e == QTextToSpeech::Ready && parle_) {
                parle_ = false;
                ++finies_;
            }
        });
    }
    bool disponible() override {
        return parole_->state() != QTextToSpeech::Error && !parole_->availableVoices().isEmpty();
    }
    void lire(const std::vector<dov::Texte>& textes, double debit) override {
        QString tout;
        for (const dov::Texte& t : textes) {
            QString s = versQtLignes(t, 4000);
            s.replace(QLatin1Char('\n'), QLatin1Char(' '));
            if (!tout.isEmpty()) tout += QStringLiteral(". ");
            tout += s.trimmed();
        }
        parole_->stop();
        parole_->setRate(debit);
        parole_->say(tout);
    }
    void arreter() override { parole_->stop(); }
    int lecturesFinies() const override { return finies_; }

private:
    std::unique_ptr<QTextToSpeech> parole_;
    bool parle_ = false;
    int finies_ = 0;
};

}  // namespace

std::unique_ptr<Moteur> moteurDuSysteme() { return std::make_unique<MoteurQt>(); }

#else

std::unique_ptr<Moteur> moteurDuSysteme() { return nullptr; }

#endif

}  // namespace vcl::voix
