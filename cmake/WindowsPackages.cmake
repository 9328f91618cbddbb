# kalm's libraries for the Windows cross build. Sets KALM_WINDOWS_PACKAGES when they are all
# there; without them kalmen.exe and kalmir.exe are built all the same.
set(KALM_WINDOWS_PACKAGES OFF)
message(STATUS "kalm.exe off: its libraries are not set up for the Windows build")
