// kro-host's card terminal commands: readers, watch, apdu.
#pragma once

namespace krohost {

// argv holds what follows the command word.
int ReadersCommand(int argc, char** argv);
int WatchCommand(int argc, char** argv);
int ApduCommand(int argc, char** argv);

}  // namespace krohost
