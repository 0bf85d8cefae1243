#pragma once

namespace vindrel {

class GaugeWidget;

// The gauges to assistive technology: each is a progress bar named by the caption of the group
// box it sits in, whose value is its model's Progress between MinValue and MaxValue (a reader
// says the percentage from the three). Call once for each gauge, in its constructor.
void AttachGaugeAccessibility(GaugeWidget& gauge);

// Tells an active assistive technology that the gauge's value has changed.
void AnnounceGaugeValue(GaugeWidget& gauge);

}  // namespace vindrel
