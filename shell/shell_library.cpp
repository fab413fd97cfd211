// The shell library; its routines live in the folders beside this file.
