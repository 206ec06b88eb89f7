#include "app/PreviewRun.h"

#include "app/PreviewDesktop.h"
#include "app/PreviewDesigns.h"
#include "app/PreviewImages.h"
#include "app/PreviewSnapshots.h"
#include "app/PreviewWorlds.h"

#include <QHashFunctions>
#include <QSettings>

#include <cstdio>

namespace pm::app {

int runPreview(const QString &previewSwitch, const QString &folder, const QSettings &settings)
{
    // A few edge pixels of Qt Quick's pictures depend, in their last bits, on the order of
    // hashed containers: with a fixed hash seed every run writes the same files.
    QHashSeed::setDeterministicGlobalSeed();
    try {
        if (previewSwitch == QLatin1String("--desktop-previews")) {
            renderDesktopPreviews(folder);
            return 0;
        }
        if (previewSwitch == QLatin1String("--world-previews")) {
            renderWorldPreviews(folder);
            return 0;
        }
        if (previewSwitch == QLatin1String("--design-previews")) {
            renderDesignPreviews(folder);
            return 0;
        }
        if (const auto series = snapshotSeries(previewSwitch)) {
            SnapshotOptions options;
            options.weather = pm::WeatherSettings::fromSettings(settings);
            const SnapshotRun run = renderSnapshots(*series, folder, options);
            if (!run.line.isEmpty())
                std::fputs(qPrintable(run.line + QLatin1Char('\n')), stdout);
            return 0;
        }
    } catch (const PreviewError &error) {
        std::fprintf(stderr, "pedalmoor: %s: %s\n", qPrintable(previewSwitch), error.what());
        return 1;
    }
    Q_UNREACHABLE(); // the command line passes only the switches above
    return 1;
}

} // namespace pm::app
