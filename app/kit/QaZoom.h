// Interface zoom: one factor, kept under "qaro.zoom", from 85 % to 200 % in whole hundredths,
// that makes the main window's content bigger or smaller.
#pragma once

#include <QString>
#include <array>
#include <functional>

class QObject;
class QScrollArea;

namespace lumatel::QaZoom {

inline const QString key = QStringLiteral("qaro.zoom");
inline constexpr double min = 0.85;
inline constexpr double max = 2.0;
inline constexpr double step = 0.15;
inline constexpr std::array<int, 7> levels{85, 100, 115, 130, 150, 175, 200};
inline const QString originID = QStringLiteral("qaro-zoom-origin");

// Rounded to whole hundredths (halves away from zero), then limited to min...max. NaN gives
// 1.0 and the infinities their limits, so a damaged setting can never make an empty window.
double clamp(double value);

// The stored factor: 1.0 while nothing, no number or no finite number is stored (a stored 0
// is the missing key's reading), else the clamped stored number. Nothing is rewritten.
double value();
// Stores clamp(value).
void setValue(double value);
// Zoom In and Zoom Out: one step from the stored factor.
void stepUp();
void stepDown();

// "130%".
QString levelTitle(int percent);

// Runs `work` after `delayMs` (0: on the next event-loop turn), unless `context` is gone.
using Scheduler = std::function<void(int delayMs, QObject* context, std::function<void()> work)>;
// QTimer::singleShot with the context.
Scheduler timerScheduler();

// Scrolls `area` back to its top-left corner at once, on the next event-loop turn, and 150,
// 400, 900 and 1600 ms later. Later calls do not cancel earlier ones.
void scrollHome(QScrollArea* area, const Scheduler& schedule = timerScheduler());

}  // namespace lumatel::QaZoom
