// The system's speech engine: Qt's text-to-speech where the build has it
// (speech-dispatcher and its voices on Linux); on Windows without it, the
// system's voices through SAPI; none elsewhere, where the keys say that no
// voice is there.
#include "vcl/voix.h"

#if !defined(DOV_VOIX_QT) && defined(_WIN32)
#include <windows.h>
#include <sapi.h>

#include <string>
#endif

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

#elif defined(_WIN32)

namespace {

// Windows' own voices through SAPI (Qt's speech module is not in the cross
// build): one voice object of the GUI thread, speaking without waiting.
class MoteurSapi : public Moteur {
public:
    MoteurSapi() {
        const HRESULT co = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        initialise_ = SUCCEEDED(co);
        if (FAILED(CoCreateInstance(CLSID_SpVoice, nullptr, CLSCTX_ALL, IID_ISpVoice,
                                    reinterpret_cast<void**>(&voix_))))
            voix_ = nullptr;
    }
    ~MoteurSapi() override {
        if (voix_) voix_->Release();
        if (initialise_) CoUninitialize();
    }
    MoteurSapi(const MoteurSapi&) = delete;
    MoteurSapi& operator=(const MoteurSapi&) = delete;
    bool disponible() override { return voix_ != nullptr; }
    void lire(const std::vector<dov::Texte>& textes, double debit) override {
        if (!voix_) return;
        std::string tout;
        for (const dov::Texte& t : textes) {
            if (!tout.empty()) tout += ". ";
            tout += t.octets();
        }
        // The program's texts are Windows-1252.
        const int n = MultiByteToWideChar(1252, 0, tout.data(), static_cast<int>(tout.size()), nullptr, 0);
        std::wstring large(static_cast<std::size_t>(n), L'\0');
        MultiByteToWideChar(1252, 0, tout.data(), static_cast<int>(tout.size()), large.data(), n);
        voix_->SetRate(static_cast<long>(debit * 10));
        voix_->Speak(large.c_str(), SPF_ASYNC | SPF_PURGEBEFORESPEAK | SPF_IS_NOT_XML, nullptr);
    }
    void arreter() override {
        if (voix_) voix_->Speak(nullptr, SPF_ASYNC | SPF_PURGEBEFORESPEAK, nullptr);
    }

private:
    ISpVoice* voix_ = nullptr;
    bool initialise_ = false;
};

}  // namespace

std::unique_ptr<Moteur> moteurDuSysteme() {
    auto m = std::make_unique<MoteurSapi>();
    if (!m->disponible()) return nullptr;
    return m;
}

#else

std::unique_ptr<Moteur> moteurDuSysteme() { return nullptr; }

#endif

}  // namespace vcl::voix
