#include "audio/Module1.h"

#include "audio/Module1State.h"
#include "audio/SoundPlayer.h"

#include <QCoreApplication>
#include <QFile>
#include <utility>

namespace Module1 {

QByteArray SoundData;

void PlaySound(int16_t SoundId) {
    QFile resource(QStringLiteral(":/sounds/%1.wav").arg(SoundId));
    if (resource.open(QIODevice::ReadOnly)) {
        // Read anew on every call; the old image goes only after the new sound has started.
        QByteArray previous = std::exchange(SoundData, resource.readAll());
        zobrak::audio::sndPlaySoundA(
            SoundData.constData(), static_cast<std::size_t>(SoundData.size()),
            zobrak::audio::SND_ASYNC | zobrak::audio::SND_NODEFAULT | zobrak::audio::SND_MEMORY);
        previous = QByteArray();
    }
    // Timer ticks may run now; window-system input waits until the caller has finished.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace Module1
