#pragma once
// The reward screens' components, registered for content: the withdrawal flow, the lucky draw, the
// prize, gain, merge-reward and new-player screens, skins, the lucky box and the daily coins.
void RegisterRewardComponents();
